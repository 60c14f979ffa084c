#pragma once

// Letter case for ASCII letters only. Every word the program searches for or compares without case
// is ASCII, and no character outside ASCII case-maps to a run of the letters they use (the Kelvin
// sign maps to "k", dotted capital I to "i" plus a combining dot), so mapping the ASCII letters
// alone finds exactly what full Unicode case mapping would find, and leaves every other byte,
// including those of UTF-8 characters, as it is.

#include <string>
#include <string_view>

namespace ovik {

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);

// True when both texts are equal once their ASCII letters are mapped to one case.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace ovik
