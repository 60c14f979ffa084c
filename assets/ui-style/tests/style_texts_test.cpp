/*
 * Checks the exact text of the stylesheet pieces built around embedded fonts and images. Expected
 * strings are mostly written out in full, so a changed descriptor, space or rule order fails a
 * test. Raw bytes go in and come out as Base64, except in icon_font_style_text, which takes a
 * finished data URL and places it in the source list.
 */
#include "ui_style/style_texts.hpp"

#include <string>

#include <gtest/gtest.h>

namespace {

using namespace ui_style;

// Three bytes fill one Base64 group exactly, so this face has no padding; the five bytes of
// extended_face leave two over and end in one "=".
constexpr std::string_view latin_face = "LAT";       // "TEFU" in Base64
constexpr std::string_view extended_face = "EXTND";  // "RVhUTkQ="

TEST(AppStylesheetText, IsBothFaceRulesThenTheStylesheetJoinedByLineFeeds) {
    const std::string stylesheet = ":root {\r\n  --bg: #1a1a1a;\r\n}\r\n";
    const auto text = app_stylesheet_text(stylesheet, {latin_face, extended_face});

    const std::string latin_rule =
        "@font-face { font-family: 'Outfit'; font-style: normal; font-weight: 100 900; font-display: swap; "
        "src: url(data:font/woff2;base64,TEFU) format('woff2'); unicode-range: U+0000-00FF, U+0131, "
        "U+0152-0153, U+02BB-02BC, U+02C6, U+02DA, U+02DC, U+0304, U+0308, U+0329, U+2000-206F, U+20AC, "
        "U+2122, U+2191, U+2193, U+2212, U+2215, U+FEFF, U+FFFD; }";
    const std::string extended_rule =
        "@font-face { font-family: 'Outfit'; font-style: normal; font-weight: 100 900; font-display: swap; "
        "src: url(data:font/woff2;base64,RVhUTkQ=) format('woff2'); unicode-range: U+0100-02BA, "
        "U+02BD-02C5, U+02C7-02CC, U+02CE-02D7, U+02DD-02FF, U+0304, U+0308, U+0329, U+1D00-1DBF, "
        "U+1E00-1E9F, U+1EF2-1EFF, U+2020, U+20A0-20AB, U+20AD-20C0, U+2113, U+2C60-2C7F, U+A720-A7FF; }";
    // The order of the rules matters to a browser: the two ranges overlap, for example at U+0131,
    // and among faces with equal descriptors the one declared last is tried first.
    EXPECT_EQ(text, latin_rule + "\n" + extended_rule + "\n" + stylesheet);
}

TEST(AppStylesheetText, KeepsTheStylesheetsOwnLineEnds) {
    const auto text = app_stylesheet_text("a {}\r\nb {}\r\n", {latin_face, extended_face});
    // The first line feed is the separator after the second face rule; the carriage returns after
    // it must come through unchanged.
    EXPECT_TRUE(text.ends_with("\na {}\r\nb {}\r\n"));
}

TEST(DataUrls, NameTheMediaTypeAndCarryStandardBase64) {
    EXPECT_EQ(png_data_url("\x89PNG\r\n\x1a\n"), "data:image/png;base64,iVBORw0KGgo=");
    EXPECT_EQ(woff2_data_url("wOF2"), "data:font/woff2;base64,d09GMg==");
    // Empty input still gives the whole prefix, with nothing after the comma.
    EXPECT_EQ(png_data_url(""), "data:image/png;base64,");
}

// A locally installed Material Icons font comes first, so the order of the sources matters.
TEST(IconFontStyleText, DeclaresTheFaceWithLocalFontsFirstThenTheClass) {
    const auto text = icon_font_style_text("data:font/woff2;base64,d09GMg==");
    EXPECT_EQ(text,
              "@font-face { font-family: 'Material Icons'; font-style: normal; font-weight: 400; "
              "src: local('Material Icons'), local('MaterialIcons-Regular'), "
              "url(data:font/woff2;base64,d09GMg==) format('woff2'); }\n"
              ".material-icons { font-family: 'Material Icons'; font-weight: normal; font-style: normal; "
              "font-size: 24px; display: inline-block; line-height: 1; text-transform: none; "
              "letter-spacing: normal; word-wrap: normal; white-space: nowrap; direction: ltr; "
              "-webkit-font-smoothing: antialiased; text-rendering: optimizeLegibility; "
              "font-feature-settings: 'liga'; }");
}

}  // namespace
