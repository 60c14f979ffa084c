/*
 * Gives each mode its fixed text, and reads text back by passing the array of all modes to
 * choice_from_text; a new enumerator needs a case here and an entry in that array.
 */
#include "naming/naming_modes.hpp"

namespace ovik {

std::string_view choice_text(NamingMode mode) {
    switch (mode) {
        case NamingMode::PackageName: return "package_name";
        case NamingMode::Variables: return "variables";
    }
    // Reached only by a value outside the enum.
    return "package_name";
}

std::string_view choice_text(SlashMode mode) {
    switch (mode) {
        case SlashMode::Combine: return "combine";
        case SlashMode::Left: return "left";
        case SlashMode::Right: return "right";
    }
    return "combine";
}

TextChoice<NamingMode> naming_mode_from_text(std::string_view text) { return choice_from_text(text, all_naming_modes); }

TextChoice<SlashMode> slash_mode_from_text(std::string_view text) { return choice_from_text(text, all_slash_modes); }

}  // namespace ovik
