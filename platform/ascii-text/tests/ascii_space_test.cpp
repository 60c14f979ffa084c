/*
 * Runs a table of texts through trim_ascii_space and compares what is left.
 */
#include "ascii_text/ascii_space.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using ascii_text::trim_ascii_space;

TEST(AsciiSpace, TrimsTheFiveAsciiSpacesAtBothEndsAndNothingElse) {
    struct Case {
        std::string_view text;
        std::string_view trimmed;
        const char* why;
    };
    // The no-break space row splits its literal because a hex escape takes in every hex digit
    // after it: unsplit, the "a" would become part of \xA0.
    const Case cases[] = {
        {" \t200\r\n", "200", "an HTTP status code with its line end"},
        {"\n\f.a { }\r", ".a { }", "form feed is white space to CSS"},
        {"a  b", "a  b", "white space inside stays"},
        {" \t\r\n\f", "", "nothing but white space"},
        {"", "", "empty"},
        {"\va\v", "\va\v", "vertical tab is no white space to HTML, CSS, XML or HTTP"},
        {"\xC2\xA0" "a", "\xC2\xA0" "a", "no-break space is not ASCII"},
    };
    for (const auto& c : cases) EXPECT_EQ(trim_ascii_space(c.text), c.trimmed) << c.why;
}

}  // namespace
