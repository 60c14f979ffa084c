#pragma once

// The design values that the library's own components (the update window, the About and licences
// dialogs) style themselves with, inline. The application chooses them and provides one Theme to
// the whole interface as a context; its own components use its stylesheet and never read this.

#include <cstdint>
#include <string>

namespace sorvel {

struct Theme {
    // Colours and shadows, as CSS values.
    std::string bg_app;
    std::string bg_surface;
    std::string bg_subtle;
    std::string bg_inset;
    std::string bg_hover;
    std::string bg_raised;
    std::string accent_soft;
    std::string accent;
    std::string accent_hover;
    std::string accent_faint;
    std::string accent_strong;
    std::string text_primary;
    std::string text_secondary;
    std::string text_muted;
    std::string text_dim;
    std::string text_on_accent;
    std::string success;
    std::string success_soft;
    std::string danger;
    std::string danger_soft;
    std::string warning;
    std::string warning_alt;
    std::string info;
    std::string border;
    std::string border_strong;
    std::string accent_border;
    std::string accent_tint;
    std::string overlay;
    std::string shadow_dialog;
    std::string shadow_card;

    // Typography.
    std::string font_family;
    std::string font_size_xs;
    std::string font_size_sm;
    std::string font_size_md;
    std::string font_size_lg;
    std::string font_size_xl;
    std::uint16_t font_weight_normal = 0;
    std::uint16_t font_weight_medium = 0;
    std::uint16_t font_weight_semibold = 0;
    std::uint16_t font_weight_bold = 0;

    // Radii, as CSS lengths.
    std::string radius_sm;
    std::string radius_md;
    std::string radius_lg;
    std::string radius_xl;
    std::string radius_round;

    // Spacing steps, in pixels.
    std::uint16_t space_xs = 0;
    std::uint16_t space_sm = 0;
    std::uint16_t space_md = 0;
    std::uint16_t space_lg = 0;
    std::uint16_t space_xl = 0;
    std::uint16_t space_extra_1 = 0;
    std::uint16_t space_extra_2 = 0;
    std::uint16_t space_extra_3 = 0;

    bool operator==(const Theme&) const = default;
};

// The values the application provides: a dark palette with a teal accent and the 'Outfit' face
// (which the application's stylesheet installs).
Theme default_theme();

// A spacing step as a CSS length: 12 gives "12px".
std::string px(std::uint16_t step);

}  // namespace sorvel
