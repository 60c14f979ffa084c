#pragma once

// UTF-8 and Unicode white space for every layer: encoding one character, checking and walking
// UTF-8 text, showing bytes that are not UTF-8, trimming white space. One rule for each: a file name
// that is not valid UTF-8 reads the same in the core's messages and in the window
// (broken_name_text_test), and a name typed with a no-break space is trimmed alike everywhere.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace unicode_text {

// The UTF-8 bytes of one character; a value that is no Unicode scalar value (a surrogate or
// beyond U+10FFFF) gives U+FFFD.
std::string encode_utf8(char32_t character);

// The length in bytes of the well-formed UTF-8 character at `offset`, or 0 when the bytes there
// are not one.
std::size_t utf8_char_length(std::string_view text, std::size_t offset);

// The bytes with each ill-formed sequence replaced by U+FFFD, one replacement per maximal
// subpart, as the Unicode standard recommends: "\xE2\x82" cut short is one U+FFFD, not two. Valid
// text comes back as it is.
std::string lossy_utf8(std::string_view bytes);

// True when the whole text is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

// Why the bytes are no well-formed UTF-8, or nothing when they are. The text names the first bad
// sequence by its byte index: "invalid utf-8 sequence of 2 bytes from index 5" (the bytes that began
// well before the one that did not fit) or "incomplete utf-8 byte sequence from index 5" (the text
// ends inside the character).
std::optional<std::string> utf8_error(std::string_view bytes);

// The single character that the text holds, or nothing when it holds none, more than one or
// bytes that are not UTF-8.
std::optional<char32_t> single_character(std::string_view text);

// Unicode White_Space: U+0009-000D, 0020, 0085, 00A0, 1680, 2000-200A, 2028, 2029, 202F, 205F, 3000.
bool is_unicode_white_space(char32_t character);

// The text without Unicode white space at either end. Bytes that are not UTF-8 are no white space.
std::string_view trim_unicode(std::string_view text);

// The text without its first `count` characters (empty when it has fewer). A byte that is not
// part of a well-formed character counts as one character.
std::string_view drop_front_characters(std::string_view text, std::size_t count);

// The text without its last `count` characters (empty when it has fewer).
std::string_view drop_back_characters(std::string_view text, std::size_t count);

}  // namespace unicode_text
