// The embedded fonts and window icon, and the texts built from them.

#include "assets/embedded_ui_assets.hpp"

#include <string>

#include <gtest/gtest.h>

#include "png_check.hpp"
#include "ui_style/base64.hpp"
#include "ui_style/style_texts.hpp"

namespace {

using ovik::assets::embedded_ui_assets;

// WOFF2 header: the signature "wOF2", then the flavour of the font inside.
TEST(EmbeddedFonts, AreTheWoff2FacesTheBuildFetched) {
    const auto assets = embedded_ui_assets();
    // Exact byte counts tie the test to particular font files: replacing a font means updating
    // these numbers.
    EXPECT_EQ(assets.outfit_latin.size(), 32'292U);
    EXPECT_EQ(assets.outfit_latin_extended.size(), 14'808U);
    // The explicit length of 8 matters because the literal contains zero bytes. Without it the
    // view would stop after "wOF2" and the flavour would go unchecked.
    EXPECT_TRUE(assets.outfit_latin.starts_with(std::string_view("wOF2\0\1\0\0", 8)));  // TrueType outlines
    EXPECT_TRUE(assets.outfit_latin_extended.starts_with(std::string_view("wOF2\0\1\0\0", 8)));
    EXPECT_TRUE(assets.material_icons_outlined.starts_with("wOF2OTTO"));  // CFF outlines
}

TEST(EmbeddedWindowIcon, DecodesAs510By510Rgba) {
    std::string fault;
    const auto image = png_check::read(embedded_ui_assets().window_icon_png, fault);
    // The fields below mean something only when no fault was found, so the test stops here
    // otherwise.
    ASSERT_EQ(fault, "");
    EXPECT_EQ(image.width, 510U);
    EXPECT_EQ(image.height, 510U);
    EXPECT_EQ(image.bit_depth, 8);
    EXPECT_EQ(image.colour_type, 6);
}

// The checker itself must see a damaged image, or the test above proves nothing.
TEST(EmbeddedWindowIcon, TheCheckFindsADamagedImage) {
    const std::string png(embedded_ui_assets().window_icon_png);
    std::string fault;

    auto flipped = png;
    // A CRC-32 catches any single flipped bit, so this one change is enough to make read report a
    // fault.
    flipped[png.size() / 2] ^= 0x01;  // inside an IDAT chunk
    png_check::read(flipped, fault);
    EXPECT_NE(fault, "");

    // An IEND chunk is 12 bytes: 4 of length, 4 of type, no data and 4 of CRC. Without it, read
    // runs out of chunks before seeing the end.
    png_check::read(png.substr(0, png.size() - 12), fault);  // IEND cut off
    EXPECT_NE(fault, "");

    png_check::read(png.substr(1), fault);
    EXPECT_EQ(fault, "no PNG signature");
}

TEST(AppStylesheet, IsTheTwoOutfitFacesThenTheEmbeddedStylesheet) {
    const auto assets = embedded_ui_assets();
    const auto& text = ovik::assets::app_stylesheet();
    // Each font rule is a single line, so the first two line feeds close the two rules, and
    // everything after the second is the stylesheet.
    const auto first_end = text.find('\n');
    const auto second_end = text.find('\n', first_end + 1);
    ASSERT_NE(second_end, std::string::npos);

    EXPECT_EQ(text.substr(0, first_end),
              ui_style::outfit_font_face_rule(assets.outfit_latin, ui_style::outfit_latin_range));
    EXPECT_EQ(text.substr(first_end + 1, second_end - first_end - 1),
              ui_style::outfit_font_face_rule(assets.outfit_latin_extended, ui_style::outfit_latin_extended_range));
    // The Base64 tail is the WOFF2 signature: bytes 77 4F 46 encode to "d09G", and 32 followed by
    // a zero byte begins with "Mg".
    EXPECT_TRUE(text.starts_with("@font-face { font-family: 'Outfit'; font-style: normal; font-weight: 100 900; "
                                 "font-display: swap; src: url(data:font/woff2;base64,d09GMg"));
    EXPECT_EQ(text.substr(second_end + 1), assets.stylesheet);
}

TEST(AppStylesheet, IsBuiltOnceAndKept) {
    // Compares addresses, not contents: equal pointers show that the second call built nothing
    // new.
    EXPECT_EQ(&ovik::assets::app_stylesheet(), &ovik::assets::app_stylesheet());
    EXPECT_EQ(&ovik::assets::icon_font_style(), &ovik::assets::icon_font_style());
}

TEST(IconFontStyle, CarriesTheEmbeddedIconFontAfterTheLocalOnes) {
    const auto& text = ovik::assets::icon_font_style();
    const auto font = "url(data:font/woff2;base64," +
                      ui_style::base64_encode(embedded_ui_assets().material_icons_outlined) + ") format('woff2')";
    // One search string covers the local names and the embedded font together, which also proves
    // their order.
    EXPECT_NE(text.find("src: local('Material Icons'), local('MaterialIcons-Regular'), " + font), std::string::npos);
    EXPECT_NE(text.find("\n.material-icons { font-family: 'Material Icons';"), std::string::npos);
}

}  // namespace
