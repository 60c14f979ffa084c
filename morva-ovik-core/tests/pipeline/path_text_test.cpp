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
    const SamePathHash hash;
    for (const Case& c : cases) {
        EXPECT_EQ(same_path(c.a, c.b), c.same) << c.a << " | " << c.b;
        EXPECT_EQ(same_path(c.b, c.a), c.same) << c.b << " | " << c.a;
        if (c.same) {
            EXPECT_EQ(hash(c.a), hash(c.b)) << c.a;
        }
    }
}

TEST(PathText, InvalidUtf8IsReplacedForDisplay) {
    EXPECT_TRUE(is_valid_utf8("caf\xC3\xA9 \xF0\x9F\x8E\xAC"));
    for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\xFF"}) {
        EXPECT_FALSE(is_valid_utf8(bad)) << bad;
    }
    EXPECT_EQ(display_path("/m/\xFFx.mxf"), "/m/\xEF\xBF\xBDx.mxf");
    EXPECT_EQ(path_utf8("/m/\xFF.mxf"), std::nullopt);
    EXPECT_EQ(path_utf8("/m/a.mxf"), "/m/a.mxf");
}

}  // namespace
}  // namespace ovik
