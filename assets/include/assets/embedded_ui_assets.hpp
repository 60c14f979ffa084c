#pragma once

// The interface's look, embedded in the program: the stylesheet, the brand typeface's two faces,
// the icon font and the window icon, plus the ready texts of the two style elements. The texts are
// built on first use (they are large: the fonts travel inside them as Base64) and kept for the run;
// any thread may ask for them.

#include <string>
#include <string_view>

namespace ovik::assets {

struct EmbeddedUiAssets {
    std::string_view stylesheet;               // ovik.css: UTF-8, CRLF line ends
    std::string_view outfit_latin;             // WOFF2, variable weights 100 to 900
    std::string_view outfit_latin_extended;    // WOFF2, variable weights 100 to 900
    std::string_view material_icons_outlined;  // WOFF2 of the Material Icons Outlined font
    std::string_view window_icon_png;          // ovik_icon.png: 510 x 510, 8-bit RGBA
};

EmbeddedUiAssets embedded_ui_assets() noexcept;

// The application's style element: the two Outfit @font-face rules, then the stylesheet.
const std::string& app_stylesheet();

// The icon font's style element: the 'Material Icons' face and the `material-icons` class.
const std::string& icon_font_style();

}  // namespace ovik::assets
