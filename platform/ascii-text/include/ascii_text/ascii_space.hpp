#pragma once

// ASCII white space at the ends of a text: HTTP header lines, the SMPTE registers' XML values, CSS
// preludes and the text a test looks for in a document. The set is the one HTML and CSS call ASCII
// white space (tab, line feed, form feed, carriage return, space): it holds XML's and HTTP's own,
// and the characters it adds cannot stand at the end of a well-formed value of theirs. Text that
// people type or name is trimmed of Unicode white space instead (unicode_text/utf8.hpp).

#include <string_view>

namespace ascii_text {

constexpr bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// The text without ASCII white space at either end.
constexpr std::string_view trim_ascii_space(std::string_view text) {
    while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace ascii_text
