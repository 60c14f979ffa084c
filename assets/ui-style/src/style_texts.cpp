/*
 * Builds the CSS text of the two style elements by plain concatenation, with fonts carried as data
 * URLs made by base64_encode. Nothing is escaped or parsed, so arguments must already be valid
 * where they are inserted.
 */
#include "ui_style/style_texts.hpp"

#include "ui_style/base64.hpp"

namespace ui_style {
namespace {

std::string data_url(std::string_view media_type, std::string_view bytes) {
    std::string url = "data:";
    url += media_type;
    url += ";base64,";
    url += base64_encode(bytes);
    return url;
}

}  // namespace

std::string woff2_data_url(std::string_view woff2) { return data_url("font/woff2", woff2); }

std::string png_data_url(std::string_view png) { return data_url("image/png", png); }

std::string outfit_font_face_rule(std::string_view woff2, std::string_view unicode_range) {
    std::string rule =
        "@font-face { font-family: 'Outfit'; font-style: normal; font-weight: 100 900; "
        "font-display: swap; src: url(";
    // The URL can stand without quotes because Base64 contains no spaces, quotes or brackets.
    rule += woff2_data_url(woff2);
    rule += ") format('woff2'); unicode-range: ";
    rule += unicode_range;
    rule += "; }";
    return rule;
}

std::string app_stylesheet_text(std::string_view stylesheet, const OutfitFaces& faces) {
    std::string text = outfit_font_face_rule(faces.latin, outfit_latin_range);
    // Tests find the end of each font rule by these line feeds, so the rules themselves must stay
    // on one line.
    text += '\n';
    text += outfit_font_face_rule(faces.latin_extended, outfit_latin_extended_range);
    text += '\n';
    text += stylesheet;
    return text;
}

std::string icon_font_style_text(std::string_view woff2_url) {
    // A browser tries the sources in order, so the embedded font is used only when neither local
    // name is found.
    std::string text =
        "@font-face { font-family: 'Material Icons'; font-style: normal; font-weight: 400; "
        "src: local('Material Icons'), local('MaterialIcons-Regular'), url(";
    text += woff2_url;
    text += ") format('woff2'); }\n";
    // The glyph appears only if the ligature name reaches the font unchanged. Resetting
    // text-transform and letter-spacing stops inherited styles from altering its case or breaking
    // the ligature, and nowrap keeps the name in one piece.
    text +=
        ".material-icons { font-family: 'Material Icons'; font-weight: normal; font-style: normal; "
        "font-size: 24px; display: inline-block; line-height: 1; text-transform: none; "
        "letter-spacing: normal; word-wrap: normal; white-space: nowrap; direction: ltr; "
        "-webkit-font-smoothing: antialiased; text-rendering: optimizeLegibility; "
        "font-feature-settings: 'liga'; }";
    return text;
}

}  // namespace ui_style
