/*
 * Feeds lossy_utf8 a table of valid and broken byte strings and compares each result exactly,
 * which fixes the number of U+FFFD per fault.
 */
#include <gtest/gtest.h>

#include "unicode_text/utf8.hpp"

namespace unicode_text {
namespace {

TEST(LossyUtf8, ReplacesEachMaximalBadSubpart) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string bytes, expected;
    };
    // After \xED a second byte must lie in 80-9F, so \xA0 cannot join it and all three bytes are
    // replaced singly.
    const Case cases[] = {
        {"", ""},
        {"plain/folder", "plain/folder"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"a\xFF" "b", "a" + r + "b"},
        {"\xE2\x82", r},                    // cut short: one replacement
        {"\xF0\x9F\x98" "A", r + "A"},
        {"\xC0\xAF", r + r},                // overlong lead, then a lone continuation
        {"\xED\xA0\x80", r + r + r},        // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // beyond U+10FFFF
        {"\x80\x80", r + r},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(lossy_utf8(c.bytes), c.expected);
    }
}

}  // namespace
}  // namespace unicode_text
