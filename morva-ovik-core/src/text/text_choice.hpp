#pragma once

// A setting or an operation that reaches the program as text (a database row, a rollback history
// file, the page): one of an enum's values, or the text itself when it names none. Unknown text is
// kept rather than replaced by a default, so that the code that needs a known value refuses it
// with the text in its message, and so that writing the value out again gives back what was read.

#include <array>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace ovik {

template <class Enum>
using TextChoice = std::expected<Enum, std::string>;

// No text at all: what a record holds before anything chose, refused like any unknown text rather
// than taken for one of the values.
template <class Enum>
TextChoice<Enum> no_choice() {
    return std::unexpected(std::string());
}

// The enum value whose text (its `choice_text` overload) is exactly `text`, letter case and spaces
// included; otherwise the text.
template <class Enum, std::size_t N>
TextChoice<Enum> choice_from_text(std::string_view text, const std::array<Enum, N>& values) {
    for (const Enum value : values) {
        if (choice_text(value) == text) return value;
    }
    return std::unexpected(std::string(text));
}

// The text a choice is written as: its value's text, or the unknown text as it was read.
template <class Enum>
std::string_view choice_text(const TextChoice<Enum>& choice) {
    return choice ? choice_text(*choice) : std::string_view(choice.error());
}

}  // namespace ovik
