#pragma once

// The texts of the interface's two style elements and the data URLs inside them. Fonts and images
// travel inside the document as data URLs, so the web view loads nothing from outside.

#include <string>
#include <string_view>

namespace ui_style {

// The brand typeface's two variable faces (WOFF2, weights 100 to 900), split by Unicode range.
struct OutfitFaces {
    std::string_view latin;
    std::string_view latin_extended;
};

// The @font-face rule of one Outfit face on one line; `woff2` is the face's bytes.
std::string outfit_font_face_rule(std::string_view woff2, std::string_view unicode_range);

// The unicode-range values of the two faces.
inline constexpr std::string_view outfit_latin_range =
    "U+0000-00FF, U+0131, U+0152-0153, U+02BB-02BC, U+02C6, U+02DA, U+02DC, U+0304, U+0308, "
    "U+0329, U+2000-206F, U+20AC, U+2122, U+2191, U+2193, U+2212, U+2215, U+FEFF, U+FFFD";
inline constexpr std::string_view outfit_latin_extended_range =
    "U+0100-02BA, U+02BD-02C5, U+02C7-02CC, U+02CE-02D7, U+02DD-02FF, U+0304, U+0308, U+0329, "
    "U+1D00-1DBF, U+1E00-1E9F, U+1EF2-1EFF, U+2020, U+20A0-20AB, U+20AD-20C0, U+2113, "
    "U+2C60-2C7F, U+A720-A7FF";

// The text of the application's style element: the Latin face's rule, the Latin Extended face's
// rule and the stylesheet, joined by line feeds. The stylesheet is taken as it is.
std::string app_stylesheet_text(std::string_view stylesheet, const OutfitFaces& faces);

// "data:font/woff2;base64,..." of a WOFF2 font.
std::string woff2_data_url(std::string_view woff2);

// "data:image/png;base64,..." of a PNG image.
std::string png_data_url(std::string_view png);

// The icon font's style element: the 'Material Icons' face, taken from a locally installed
// Material Icons font when there is one and else from `woff2_url` (a WOFF2 data URL), and the
// `material-icons` class that turns a ligature name into its glyph.
std::string icon_font_style_text(std::string_view woff2_url);

}  // namespace ui_style
