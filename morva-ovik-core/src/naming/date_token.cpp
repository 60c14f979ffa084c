/*
 * Fills date formats by replacing tokens one after another in a copy of the format, each through
 * replace_all.
 */
#include "naming/date_token.hpp"

#include "text/utf8.hpp"

namespace ovik {

void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
    // An empty placeholder would be found at the same place again and again, and the loop below
    // would not end.
    if (placeholder.empty()) return;
    std::size_t from = text.find(placeholder);
    if (from == std::string::npos) return;
    // The result grows in its own string, so value and placeholder may even be views into text.
    std::string out;
    out.reserve(text.size() + value.size());
    std::size_t copied = 0;
    while (from != std::string::npos) {
        out.append(text, copied, from - copied);
        out.append(value);
        copied = from + placeholder.size();
        from = text.find(placeholder, copied);
    }
    out.append(text, copied, std::string::npos);
    text = std::move(out);
}

std::string format_date_token(std::string_view format, std::optional<std::string_view> year, std::string_view month,
                              std::string_view day) {
    std::string out(format);
    if (year) {
        // YYYY has to go before YY, or 2024 would come out as 2424.
        replace_all(out, "YYYY", *year);
        // The last two characters, whole characters even when they are not ASCII.
        std::size_t characters = 0;
        for (std::size_t offset = 0; offset < year->size(); ++characters) {
            // A length of 0 counts as one character of one byte, which keeps the loop moving on
            // bytes that form no character.
            const std::size_t length = utf8_char_length(*year, offset);
            offset += length == 0 ? 1 : length;
        }
        // For 2024 there are 4 characters, so 2 are dropped and 24 remains; a year of two
        // characters or fewer is used whole.
        replace_all(out, "YY", characters > 2 ? drop_front_characters(*year, characters - 2) : *year);
    }
    replace_all(out, "MM", month);
    replace_all(out, "DD", day);
    return out;
}

}  // namespace ovik
