/*
 * Applies the single-character ASCII conversions to whole strings; the comparison lowers both
 * sides as it walks them, so it builds no copies, and differing lengths are unequal.
 */
#include "text/ascii_case.hpp"

#include <algorithm>

namespace ovik {

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_upper(c);
    return out;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

}  // namespace ovik
