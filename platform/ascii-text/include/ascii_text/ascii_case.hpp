#pragma once

// Letter case for ASCII letters only. Every word the program searches for or compares without case
// (file extensions, codec and resolution words, URL schemes, HTTP header names, licence headings) is
// ASCII, and no character outside ASCII case-maps to a run of the letters they use (the Kelvin sign
// maps to "k", dotted capital I to "i" plus a combining dot), so mapping the ASCII letters alone
// finds exactly what full Unicode case mapping would find, and leaves every other byte, including
// those of UTF-8 characters, as it is. Unlike std::tolower it does not depend on the locale.

#include <algorithm>
#include <string>
#include <string_view>

namespace ascii_text {

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

inline std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_upper(c);
    return out;
}

// True when both texts are equal once their ASCII letters are mapped to one case.
constexpr bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

// True when `text` begins with `prefix`, ASCII letters compared without case.
constexpr bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equal_ignoring_ascii_case(text.substr(0, prefix.size()), prefix);
}

}  // namespace ascii_text
