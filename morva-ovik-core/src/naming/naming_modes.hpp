#pragma once

// The two choices a project makes about naming: how names are built, and what becomes of a "/" in
// a package name. Each is written as a fixed lower-case text in the project memory and on the page.

#include <array>
#include <string_view>

#include "text/text_choice.hpp"

namespace ovik {

enum class NamingMode { PackageName, Variables };
enum class SlashMode { Combine, Left, Right };

inline constexpr std::array all_naming_modes{NamingMode::PackageName, NamingMode::Variables};
inline constexpr std::array all_slash_modes{SlashMode::Combine, SlashMode::Left, SlashMode::Right};

// "package_name" or "variables".
std::string_view choice_text(NamingMode mode);
// "combine", "left" or "right".
std::string_view choice_text(SlashMode mode);

TextChoice<NamingMode> naming_mode_from_text(std::string_view text);
TextChoice<SlashMode> slash_mode_from_text(std::string_view text);

}  // namespace ovik
