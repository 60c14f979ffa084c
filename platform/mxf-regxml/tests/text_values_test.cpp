// Text forms of leaf values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_values.hpp"

namespace {

using namespace mxf_regxml::detail;

// Turns each pair of hexadecimal digits into a byte. An odd last digit is dropped, and a pair
// without any digit makes std::stoi throw.
std::vector<std::uint8_t> hex(const std::string& text) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

// The first byte decides: 06 has its high bit clear, so the bytes are written in order as a label;
// a6 and 80 have it set, so the last eight bytes are written before the first eight.
TEST(TextValues, AuidIsALabelOrAUuidWithSwappedHalves) {
    struct Case {
        const char* stored;
        const char* text;
    } cases[] = {
        {"060e2b34040101010d01020101010100", "urn:smpte:ul:060e2b34.04010101.0d010201.01010100"},
        {"a64299ca1e8b766a4f63ee262f3d488f", "urn:uuid:4f63ee26-2f3d-488f-a642-99ca1e8b766a"},
        {"80ad006008143e6f05cba7311daa11d3", "urn:uuid:05cba731-1daa-11d3-80ad-006008143e6f"},
    };
    for (const Case& c : cases) {
        std::string out;
        const auto bytes = hex(c.stored);
        append_auid(out, bytes);
        EXPECT_EQ(out, c.text);
    }
}

// The last byte counts steps of 4 ms: 0x20 is 32 and gives .128, 0xff is 255 and gives .1020.
// Fields out of range are written as they are, not clamped or refused.
TEST(TextValues, TimestampsDropAZeroFraction) {
    struct Case {
        const char* stored;
        const char* text;
    } cases[] = {
        {"07df050509010420", "2015-05-05T09:01:04.128Z"},
        {"07df0505090104ca", "2015-05-05T09:01:04.808Z"},
        {"07e0011b0f051a00", "2016-01-27T15:05:26Z"},
        {"0000000000000000", "0000-00-00T00:00:00Z"},
        // A year is a signed 16-bit number: the sign comes before the zeros, as printf puts it.
        {"fff4010203040501", "-012-01-02T03:04:05.004Z"},
        {"ffff6364ffff0001", "-001-99-100T255:255:00.004Z"},
        {"7fffffffffffffff", "32767-255-255T255:255:255.1020Z"},
    };
    for (const Case& c : cases) {
        std::string out;
        const auto bytes = hex(c.stored);
        append_timestamp(out, bytes);
        EXPECT_EQ(out, c.text);
    }
}

TEST(TextValues, NumbersInBothByteOrders) {
    const auto bytes = hex("ffffff85");
    EXPECT_EQ(read_signed(bytes, false), -123);
    EXPECT_EQ(read_unsigned(bytes, false), 0xffffff85u);
    EXPECT_EQ(read_unsigned(hex("2c01"), true), 300u);
    std::string rational;
    // Two 32-bit halves: 0x5dc0 is 24000 and 0x3e9 is 1001.
    append_rational(rational, hex("00005dc0000003e9"), false);
    EXPECT_EQ(rational, "24000/1001");
    std::string little_text;
    // The text ends at the first zero unit, so the 00ff after it is not written.
    append_utf16(little_text, hex("43003a005c000000ff00"), true);
    EXPECT_EQ(little_text, "C:\\");
}

TEST(TextValues, UmidAndUuidGroups) {
    std::string umid;
    append_umid(umid, hex("060a2b340101010501010f2013000000" "56170a8241c044cc11d9568c47d46263"));
    EXPECT_EQ(umid, "urn:smpte:umid:060a2b34.01010105.01010f20.13000000.56170a82.41c044cc.11d9568c.47d46263");
    std::string uuid;
    // The first byte, 14, has its high bit clear, yet no label is written: append_uuid keeps the
    // byte order and does not look at that bit.
    append_uuid(uuid, hex("14d51d6bc05d4f06727e3dd49c8b2024"));
    EXPECT_EQ(uuid, "urn:uuid:14d51d6b-c05d-4f06-727e-3dd49c8b2024");
}

}  // namespace
