#include "ascii_text/ascii_case.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using namespace ascii_text;

// Only A-Z and a-z change; the bytes of UTF-8 characters never do, even those whose Latin-1 reading
// is a letter ("É" is 0xC3 0x89, and 0xC3 alone would be "Ã").
TEST(AsciiCase, MapsTheAsciiLettersAndNothingElse) {
    EXPECT_EQ(ascii_lower("DNxHD 36 MXF"), "dnxhd 36 mxf");
    EXPECT_EQ(ascii_upper("Clip_01.mxf"), "CLIP_01.MXF");
    EXPECT_EQ(ascii_lower("ÉCRAN"), "Écran");
    EXPECT_EQ(ascii_upper("é@[`{"), "é@[`{");
    EXPECT_EQ(ascii_lower(""), "");
}

TEST(AsciiCase, ComparesWithoutCase) {
    struct Case {
        std::string_view a;
        std::string_view b;
        bool equal;
    };
    const Case cases[] = {
        {"MXF", "mxf", true},
        {"Content-Length", "content-length", true},
        {"mxf", "mxf ", false},  // lengths differ
        {"", "", true},
        {"K", "\u212a", false},  // the Kelvin sign is not a K to us: it is not ASCII
        {"@", "`", false},       // one bit apart, like 'A' and 'a', but not letters
    };
    for (const auto& c : cases) EXPECT_EQ(equal_ignoring_ascii_case(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(AsciiCase, PrefixWithoutCase) {
    EXPECT_TRUE(starts_with_ignoring_ascii_case("HTTPS://example.com", "https://"));
    EXPECT_TRUE(starts_with_ignoring_ascii_case("https://", "https://"));
    EXPECT_FALSE(starts_with_ignoring_ascii_case("https:/", "https://"));
    EXPECT_FALSE(starts_with_ignoring_ascii_case("http://x", "https://"));
}

}  // namespace
