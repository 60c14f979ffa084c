/*
 * Checks the text side of paths: comparing and hashing two spellings, telling valid UTF-8 from
 * invalid, and making a path fit to show. Paths are plain literals and no file is created, so the
 * results depend on the text alone. Tables of cases drive the comparison and shortening tests,
 * with the failing case printed by the assertion.
 */
#include "pipeline/path_text.hpp"

#include <gtest/gtest.h>

namespace ovik {
namespace {

TEST(SamePath, ComparesComponentByComponent) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"C:\\media\\a.mxf", "C:/media/a.mxf", true},
        {"/m//a.mxf", "/m/a.mxf", true},
        {"/m/a/", "/m/a", true},
        {"", "", true},
        {"A.mxf", "a.mxf", false},
        {"/m/a.mxf", "m/a.mxf", false},
        {"/m/a", "/m/ab", false},
        {"/m/ab", "/m/a", false},
        {"/m/a", "/m/a/b", false},
        {"a/./b", "a/b", false},
    };
    // Paths that compare equal must hash equal, or a hashed container would miss the other
    // spelling. Unequal paths may collide, so their hashes are not checked.
    const SamePathHash hash;
    for (const Case& c : cases) {
        EXPECT_EQ(same_path(c.a, c.b), c.same) << c.a << " | " << c.b;
        // Swapped arguments catch a comparison that stops at the end of the shorter path, as with
        // /m/a and /m/a/b.
        EXPECT_EQ(same_path(c.b, c.a), c.same) << c.b << " | " << c.a;
        if (c.same) {
            EXPECT_EQ(hash(c.a), hash(c.b)) << c.a;
        }
    }
}

TEST(PathText, InvalidUtf8IsReplacedForDisplay) {
    EXPECT_TRUE(is_valid_utf8("caf\xC3\xA9 \xF0\x9F\x8E\xAC"));
    // In order: an overlong form, a surrogate, a code point above U+10FFFF, a sequence cut short,
    // and a byte that UTF-8 never uses.
    for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\xFF"}) {
        EXPECT_FALSE(is_valid_utf8(bad)) << bad;
    }
    EXPECT_EQ(display_path("/m/\xFFx.mxf"), "/m/\xEF\xBF\xBDx.mxf");
    // Unlike display_path, path_utf8 gives no value for bad bytes, so a replaced name cannot pass
    // for the real one.
    EXPECT_EQ(path_utf8("/m/\xFF.mxf"), std::nullopt);
    EXPECT_EQ(path_utf8("/m/a.mxf"), "/m/a.mxf");
}

TEST(PathText, ALongPathShowsOnlyItsStart) {
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    const std::string a199(199, 'a');
    struct Case {
        std::string path;
        std::string shown;
        const char* why;
    };
    // The 200-byte limit counts the path's own bytes, before replacement. In the last row 3 + 1 +
    // 196 bytes are kept, yet 202 are shown before the dots, because the one bad byte becomes
    // three.
    const Case cases[] = {
        {"/m/a.mxf", "/m/a.mxf", "a short path whole, without dots"},
        {std::string(200, 'a'), std::string(200, 'a'), "200 bytes are still whole"},
        {std::string(201, 'a'), std::string(200, 'a') + "...", "one more is cut"},
        {a199 + "\xC3\xA9" + "zz", a199 + "...", "a character across the cut goes whole"},
        {std::string(198, 'a') + "\xF0\x9F\x8E\xAC" + "zz", std::string(198, 'a') + "...",
         "a four-byte character across the cut"},
        {"/m/\xFF" + std::string(300, 'b'), "/m/" + r + std::string(196, 'b') + "...", "bad bytes shown replaced"},
    };
    for (const Case& c : cases) EXPECT_EQ(display_path_start(c.path), c.shown) << c.why;
}

}  // namespace
}  // namespace ovik
