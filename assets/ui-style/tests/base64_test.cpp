#include "ui_style/base64.hpp"

#include <string>

#include <gtest/gtest.h>

namespace {

using ui_style::base64_encode;

struct Vector {
    std::string input;
    std::string encoded;
};

// The test vectors of RFC 4648 section 10: every length modulo 3, so both padding forms.
TEST(Base64, EncodesTheRfc4648TestVectors) {
    const Vector vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& v : vectors) EXPECT_EQ(base64_encode(v.input), v.encoded) << '"' << v.input << '"';
}

// Font files are binary: bytes above 0x7F must not be read as negative chars, and the last two
// letters of the alphabet are "+" and "/" (not the URL-safe "-" and "_").
TEST(Base64, EncodesEveryByteValueWithTheStandardAlphabet) {
    EXPECT_EQ(base64_encode(std::string("\xFB\xFF\xBF", 3)), "+/+/");
    EXPECT_EQ(base64_encode(std::string("\x00\x00\x00", 3)), "AAAA");
    EXPECT_EQ(base64_encode(std::string("\x00", 1)), "AA==");
    EXPECT_EQ(base64_encode(std::string("\xFF\xFF", 2)), "//8=");
    EXPECT_EQ(base64_encode("\x89PNG\r\n\x1a\n"), "iVBORw0KGgo=");
}

}  // namespace
