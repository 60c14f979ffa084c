/*
 * Checks class_selectors on short CSS texts: which class names it finds in selectors, and what it
 * returns for text that is cut off or malformed. Both tests walk a table of cases and compare the
 * whole returned vector, so a missing, extra, repeated or misordered name fails the case. Expected
 * names are written without their leading dot, and a failing case prints its reason text.
 */
#include "ui_style/class_selectors.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using ui_style::class_selectors;
using Names = std::vector<std::string>;

struct Case {
    const char* why;
    std::string css;
    // Must be listed in ascending order without repeats, since the vectors are compared element by
    // element; "-x" stands before "_y" because 0x2D is below 0x5F.
    Names classes;
};

TEST(ClassSelectors, FindsTheClassesOfSelectorsOnly) {
    const Case cases[] = {
        {"compound, descendant and child selectors", ".job-card.selected .job-title > .chip {}",
         {"chip", "job-card", "job-title", "selected"}},
        {"selector lists, sorted and each name once", ".b, .a,\r\n.b:hover {}", {"a", "b"}},
        {"pseudo-classes and pseudo-elements end a name", ".btn:hover:not(:disabled), .col::-webkit-scrollbar {}",
         {"btn", "col"}},
        {"a class inside :not() is still a class", ".btn:not(.icon) {}", {"btn", "icon"}},
        {"decimals in declarations are not classes", ".a { opacity: 0.35; transition: width .2s; }", {"a"}},
        {"comments are skipped, also between rules", "/* .ghost { } */ .a /* .b */ {}", {"a"}},
        {"attribute selectors and strings may hold dots", "a[href$=\".png\"], .x[title='.y'] {}", {"x"}},
        {"ids, elements and the universal selector name no class", "#main, html, * {}", {}},
        {"a font face's body holds no selectors", "@font-face { src: url(a.b) } .a {}", {"a"}},
        {"keyframes are skipped", "@keyframes spin { 0% { x: 1 } 50.5% { x: 2 } } .a {}", {"a"}},
        {"rules inside @media are read", "@media (max-width: 1100.5px) { .narrow { } } .wide {}", {"narrow", "wide"}},
        {"statements such as @import end at their semicolon", "@import url(x.css); .a {}", {"a"}},
        {"a name may start with a hyphen or an underscore", ".-x, ._y, .-9z {}", {"-x", "_y"}},
        {"a name does not start with a digit", ".5a, .a5 {}", {"a5"}},
        {"an escaped character belongs to the name", ".w-1\\/2 {}", {"w-1/2"}},
    };
    for (const auto& c : cases) EXPECT_EQ(class_selectors(c.css), c.classes) << c.why;
}

// Broken text must still give an answer, never run past the end.
TEST(ClassSelectors, ToleratesTextThatEndsTooEarly) {
    // Names found before the text breaks off are kept. A rule counts once its opening brace is
    // seen, so ".a { color: red" gives "a" while ".a" alone gives nothing.
    const Case cases[] = {
        {"unclosed block", ".a { color: red", {"a"}},
        {"unclosed comment", ".a {} /* .b {}", {"a"}},
        {"a string left open swallows the rest", ".a {} .b[x=\"y {}", {"a"}},
        {"selector without a block", ".a", {}},
        {"stray closing braces", "} } .a {}", {"a"}},
        {"lone dot and backslash at the end", ".a {} . \\", {"a"}},
        {"empty text", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(class_selectors(c.css), c.classes) << c.why;
}

}  // namespace
