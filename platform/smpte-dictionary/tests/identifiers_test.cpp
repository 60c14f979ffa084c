// The identifier texts the converter writes: UL, UUID, AUID and UMID URNs.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "smpte/identifiers.hpp"

namespace {

using smpte::UL;

TEST(UniversalLabel, ReadsAndWritesTheUrnForm) {
    const UL expected{{0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x02, 0x0d, 0x01, 0x02, 0x01, 0x10, 0x03, 0x00, 0x00}};
    const auto read = UL::from_urn("urn:smpte:ul:060e2b34.04010102.0d010201.10030000");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, expected);
    EXPECT_EQ(read->to_urn(), "urn:smpte:ul:060e2b34.04010102.0d010201.10030000");
    EXPECT_TRUE(read->is_smpte());

    // Upper-case digits are read; the text written is always lower case.
    const auto upper = UL::from_urn("urn:smpte:ul:060E2B34.04010102.0D010201.10030000");
    ASSERT_TRUE(upper.has_value());
    EXPECT_EQ(*upper, expected);

    const UL high{{0xff, 0xfe, 0xab, 0xcd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}};
    EXPECT_EQ(UL::from_urn(high.to_urn()), high);
    EXPECT_FALSE(high.is_smpte());
}

TEST(UniversalLabel, RefusesEveryOtherText) {
    for (const char* text : {
             "",
             "urn:smpte:ul:",
             "urn:smpte:ul:060e2b34.04010102.0d010201.1003000",     // a digit short
             "urn:smpte:ul:060e2b34.04010102.0d010201.100300000",   // a digit too many
             "urn:smpte:ul:060e2b34-04010102.0d010201.10030000",    // wrong separator
             "urn:smpte:ul:060e2b34.04010102.0d010201.1003000g",    // not hexadecimal
             "URN:SMPTE:UL:060e2b34.04010102.0d010201.10030000",    // the prefix is lower case
             " urn:smpte:ul:060e2b34.04010102.0d010201.10030000",   // no white space
             "urn:smpte:ul:060e2b3404010102.0d010201.10030000.",
             "urn:smpte:umid:060e2b34.04010102.0d010201.10030000",
         }) {
        EXPECT_FALSE(UL::from_urn(text).has_value()) << '"' << text << '"';
    }
}

TEST(IdentifierUrns, WriteUuidsAuidsAndUmids) {
    const std::array<std::uint8_t, 16> uuid{0x9c, 0x7b, 0x3a, 0x11, 0x22, 0x33, 0x44, 0x55,
                                            0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd};
    EXPECT_EQ(smpte::uuid_urn(uuid), "urn:uuid:9c7b3a11-2233-4455-6677-8899aabbccdd");

    // An AUID whose first byte has the high bit set is a UUID stored with its halves swapped.
    const std::array<std::uint8_t, 16> swapped{0x86, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd,
                                               0x9c, 0x7b, 0x3a, 0x11, 0x22, 0x33, 0x44, 0x55};
    EXPECT_EQ(smpte::auid_urn(swapped), "urn:uuid:9c7b3a11-2233-4455-8677-8899aabbccdd");
    // Otherwise it is a UL in its own byte order.
    const std::array<std::uint8_t, 16> label{0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x01,
                                             0x01, 0x01, 0x15, 0x02, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(smpte::auid_urn(label), "urn:smpte:ul:060e2b34.01010101.01011502.00000000");

    std::array<std::uint8_t, 32> umid{};
    for (std::size_t i = 0; i < umid.size(); ++i) umid[i] = static_cast<std::uint8_t>(i * 8 + 1);
    EXPECT_EQ(smpte::umid_urn(umid),
              "urn:smpte:umid:01091119.21293139.41495159.61697179.81899199.a1a9b1b9.c1c9d1d9.e1e9f1f9");

    // Appended after what the text holds already, as a document's values are.
    std::string text = "id=";
    smpte::append_umid_urn(text, umid);
    smpte::append_uuid_urn(text, uuid);
    smpte::append_hex(text, std::span<const std::uint8_t>(label).subspan(0, 3));
    EXPECT_EQ(text,
              "id=urn:smpte:umid:01091119.21293139.41495159.61697179.81899199.a1a9b1b9.c1c9d1d9.e1e9f1f9"
              "urn:uuid:9c7b3a11-2233-4455-6677-8899aabbccdd060e2b");
}

}  // namespace
