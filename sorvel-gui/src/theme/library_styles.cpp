/*
 * Fills CSS declaration lists from the Theme. Each text ends in a semicolon, so a caller can
 * append declarations of its own. Colours, radii and shadows go in as they stand and must bring
 * their own units, while spacing steps are bare numbers that get "px" here.
 */
#include "theme/library_styles.hpp"

#include <fmt/format.h>

namespace sorvel::styles {

std::string overlay(const Theme& theme) {
    return fmt::format("position:fixed;inset:0;background:{};display:flex;align-items:center;justify-content:center;",
                       theme.overlay);
}

// The window limits win over the width: 900 in a window 800 pixels wide is held to 720.
std::string dialog_box(const Theme& theme, std::uint16_t width) {
    return fmt::format(
        "background:{};color:{};padding:{}px;border-radius:{};width:{}px;max-width:90vw;max-height:90vh;"
        "overflow-y:auto;box-shadow:{};",
        theme.bg_surface, theme.text_primary, theme.space_xl, theme.radius_lg, width, theme.shadow_dialog);
}

std::string primary_button(const Theme& theme) {
    return fmt::format("background:{};color:{};border:none;padding:{}px {}px;border-radius:{};cursor:pointer;",
                       theme.accent, theme.text_on_accent, theme.space_sm, theme.space_lg, theme.radius_sm);
}

std::string secondary_button(const Theme& theme) {
    return fmt::format("background:#555;color:{};border:none;padding:{}px {}px;border-radius:{};cursor:pointer;",
                       theme.text_primary, theme.space_sm, theme.space_lg, theme.radius_sm);
}

// Padding and radius match primary_button, so swapping one for the other keeps the button's size.
std::string disabled_button(const Theme& theme) {
    return fmt::format("background:#444;color:#888;border:none;padding:{}px {}px;border-radius:{};cursor:not-allowed;",
                       theme.space_sm, theme.space_lg, theme.radius_sm);
}

// The order matters: "border:none" after "border-top" would erase the line.
std::string separator(const Theme& theme) {
    return fmt::format("border:none;border-top:1px solid #444;margin:{}px 0;", theme.space_md);
}

std::string link(const Theme& theme) { return fmt::format("color:{};text-decoration:none;", theme.accent_hover); }

}  // namespace sorvel::styles
