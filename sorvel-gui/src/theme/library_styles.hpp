#pragma once

// The inline style texts the library's own components share (update window, About and licences
// dialogs), filled from the Theme. They carry the whole look: the application's stylesheet has no
// rule for any class these components use.

#include <cstdint>
#include <string>

#include "theme/theme.hpp"

namespace sorvel::styles {

// A full-window backdrop that centres its box.
std::string overlay(const Theme& theme);
// A dialog box of the given width in pixels, at most 90% of the window each way, scrolling.
std::string dialog_box(const Theme& theme, std::uint16_t width);
std::string primary_button(const Theme& theme);
std::string secondary_button(const Theme& theme);
// A primary button that cannot be pressed now (the element also gets `disabled`).
std::string disabled_button(const Theme& theme);
std::string separator(const Theme& theme);
std::string link(const Theme& theme);

}  // namespace sorvel::styles
