/*
 * Checks how the SMPTE dictionary is built and what its lookups return. Readers reach one shared
 * result through get(), which holds either the dictionary or an error text, while build() takes
 * the four register texts directly, so a test can spoil one of them. The lookups are then tried
 * with known, unknown and malformed labels.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "assets/embedded_registers.hpp"
#include "mxf/codec.hpp"
#include "mxf/smpte_dictionary.hpp"

namespace ovik {
namespace {

TEST(SmpteDictionary, BuildsOnceFromTheEmbeddedRegisters) {
    std::vector<const SmpteDictionary::Cell*> seen(8, nullptr);
    std::vector<std::thread> readers;
    // Each thread writes only its own slot, and seen is not resized, so the captured references
    // stay valid; the joins complete the writes before the comparison.
    for (auto& slot : seen) readers.emplace_back([&slot] { slot = &SmpteDictionary::get(); });
    for (auto& reader : readers) reader.join();
    for (const auto* cell : seen) EXPECT_EQ(cell, seen.front());
    ASSERT_TRUE(*seen.front()) << seen.front()->error();
}

TEST(SmpteDictionary, FailuresNameTheStepThatFailed) {
    const assets::EmbeddedRegisters registers = assets::embedded_smpte_registers();
    // One of the four texts is broken in each call, so the prefix of the error must name that
    // step.
    const auto bad_registers = SmpteDictionary::build("<not a register", registers.groups, registers.types, registers.labels);
    ASSERT_FALSE(bad_registers);
    EXPECT_TRUE(bad_registers.error().starts_with("loading SMPTE registers: ")) << bad_registers.error();

    const auto bad_labels = SmpteDictionary::build(registers.elements, registers.groups, registers.types, "<x");
    ASSERT_FALSE(bad_labels);
    EXPECT_TRUE(bad_labels.error().starts_with("loading SMPTE labels: ")) << bad_labels.error();
}

TEST(SmpteDictionary, LabelSymbols) {
    EXPECT_EQ(label_symbol("urn:smpte:ul:060e2b34.04010102.0d010201.10000000"), "MXFOPAtom1Track1SourceClip");
    EXPECT_EQ(label_symbol("urn:smpte:ul:060e2b34.04010101.0d010201.01010000"), "MXFOP1aSingleItemSinglePackage");
    EXPECT_EQ(label_symbol("urn:smpte:ul:060e2b34.04010101.0d010201.01010100 "), std::nullopt);  // no URN
    EXPECT_EQ(label_symbol("urn:smpte:ul:060e2b34.0401010d.0f0f0f0f.0f0f0f0f"), std::nullopt);   // no entry
    EXPECT_EQ(label_symbol(""), std::nullopt);
}

TEST(SmpteDictionary, NamesPatternsAndCodecsTheTablesDoNotKnow) {
    EXPECT_EQ(operational_pattern_text("urn:smpte:ul:060e2b34.04010101.0d010201.02010000"),
              "MXFOP2aPlaylistItemsSinglePackage");
    // An unknown pattern becomes a fixed word, while an unknown codec keeps its URN as the result.
    EXPECT_EQ(operational_pattern_text("urn:smpte:ul:060e2b34.04010101.0d010201.7f7f7f7f"), "Unknown");
    EXPECT_EQ(codec_family("urn:smpte:ul:060e2b34.0401010a.0401.71130000"), "urn:smpte:ul:060e2b34.0401010a.0401.71130000");
}

}  // namespace
}  // namespace ovik
