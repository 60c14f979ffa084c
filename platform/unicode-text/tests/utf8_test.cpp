#include <gtest/gtest.h>

#include "unicode_text/utf8.hpp"

namespace unicode_text {
namespace {

TEST(Utf8, ValidityFollowsTheStrictForm) {
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"plain", true},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAC", true},
        {"\xC0\xAF", false},              // overlong "/"
        {"\xE0\x80\xAF", false},          // overlong, three bytes
        {"\xED\xA0\x80", false},          // surrogate
        {"\xF4\x90\x80\x80", false},      // beyond U+10FFFF
        {"\xE2\x82", false},              // cut short
        {"\x80", false},                  // lone continuation byte
        {"\xFF", false},
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(is_valid_utf8(text), valid) << testing::PrintToString(text);
}

TEST(Utf8, ErrorNamesTheFirstBadSequenceAndWhereItStarts) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"caf\xC3\xA9 \xF0\x9F\x8E\xAC", std::nullopt},
        {"ab\xFF", "invalid utf-8 sequence of 1 bytes from index 2"},  // no lead byte, even at the end
        {"a\x80", "invalid utf-8 sequence of 1 bytes from index 1"},
        {"\xE2\x82z", "invalid utf-8 sequence of 2 bytes from index 0"},  // two bytes fit before the third
        {"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // surrogate: second byte out of range
        {"\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"ok\xF0\x9F\x98", "incomplete utf-8 byte sequence from index 2"},
        {"\xC3", "incomplete utf-8 byte sequence from index 0"},
        {"\xC3\xA9\xFF\xC3", "invalid utf-8 sequence of 1 bytes from index 2"},  // the first fault is named
    };
    for (const auto& [text, error] : cases) EXPECT_EQ(utf8_error(text), error) << testing::PrintToString(text);
}

TEST(Utf8, SingleCharacterAndEncoding) {
    EXPECT_EQ(single_character("_"), U'_');
    EXPECT_EQ(single_character("\xF0\x9F\x8E\xAC"), U'\U0001F3AC');
    EXPECT_EQ(single_character("__"), std::nullopt);
    EXPECT_EQ(single_character(""), std::nullopt);
    EXPECT_EQ(single_character("\xC3"), std::nullopt);
    EXPECT_EQ(encode_utf8(U'\u00B7'), "\xC2\xB7");
    EXPECT_EQ(encode_utf8(static_cast<char32_t>(0xD800)), "\xEF\xBF\xBD");    // no scalar value: U+FFFD
    EXPECT_EQ(encode_utf8(static_cast<char32_t>(0x110000)), "\xEF\xBF\xBD");
}

TEST(Utf8, TrimAndCutCountWholeCharactersEvenInBadText) {
    EXPECT_EQ(trim_unicode("\t\xE3\x80\x80 a b\xC2\xA0\xE2\x80\xAF"), "a b");
    EXPECT_EQ(trim_unicode(" \xFF "), "\xFF");  // a stray byte is no white space
    EXPECT_EQ(trim_unicode("\xE2\x80\x8B"), "\xE2\x80\x8B");  // zero-width space is no white space
    EXPECT_EQ(drop_front_characters("\xC3\xA9" "ab", 1), "ab");
    EXPECT_EQ(drop_back_characters("ab\xC3\xA9", 1), "ab");
    EXPECT_EQ(drop_back_characters("ab\xFF", 1), "ab");
    EXPECT_EQ(drop_front_characters("\xFF" "ab", 1), "ab");
    EXPECT_EQ(drop_front_characters("ab", 5), "");
    EXPECT_EQ(drop_back_characters("ab", 5), "");
}

}  // namespace
}  // namespace unicode_text
