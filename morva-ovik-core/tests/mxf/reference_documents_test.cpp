// The RegXML documents that a reference converter wrote for the shared samples.

#include <gtest/gtest.h>

#include "mxf/records.hpp"
#include "samples.hpp"

namespace ovik {
namespace {

// Pairs the parsed metadata with the byte size handed to the parser, so a test can work out an
// expected bit rate from the same number.
struct Reference {
    MxfMetadata metadata;
    std::uint64_t file_size = 0;
};

// Both samples are looked up before either is checked, so a run that lacks both reports both. An
// empty result means a failure has already been recorded, by mxf_sample or by the parse check
// below, and callers only need to stop.
std::optional<Reference> parse_reference(std::string_view name) {
    const auto xml = test::mxf_sample(std::filesystem::path("regxml") / fmt::format("{}.xml", name));
    const auto mxf = test::mxf_sample(fmt::format("{}.mxf", name));
    if (!xml || !mxf) return std::nullopt;
    // With an error_code, file_size reports trouble through it instead of throwing, so the failure
    // is recorded against the test and parsing still goes ahead.
    std::error_code error;
    const std::uint64_t size = std::filesystem::file_size(*mxf, error);
    EXPECT_FALSE(error) << error.message();
    auto parsed = parse_regxml(test::read_file(*xml), size);
    EXPECT_TRUE(parsed) << (parsed ? "" : parsed.error().text());
    if (!parsed) return std::nullopt;
    return Reference{std::move(*parsed), size};
}

constexpr std::string_view umid = "urn:smpte:umid:";

TEST(ReferenceDocuments, FilesWithoutPackageNameFail) {
    for (const char* name : {"video1", "audio1"}) {
        const auto xml = test::mxf_sample(std::filesystem::path("regxml") / fmt::format("{}.xml", name));
        // The missing sample is already recorded as a failure; going on lets the other name still
        // be checked.
        if (!xml) continue;
        const auto parsed = parse_regxml(test::read_file(*xml), 1);
        // Ends the test here if parsing succeeded, because the next line reads the error of the
        // result.
        ASSERT_FALSE(parsed) << name;
        EXPECT_EQ(parsed.error(), CoreError::missing_field("PackageName")) << name;
    }
}

TEST(ReferenceDocuments, EditingSystemFileWithImportSource) {
    const auto reference = parse_reference("indirect");
    ASSERT_TRUE(reference);
    const MxfMetadata& m = reference->metadata;
    // The three package ids of this document differ in a single digit: 5a3b for the material
    // package, 5a3c for the file package and 5a3d for the import package. Mixing them up is easy
    // to miss by eye.
    const std::string file_package = fmt::format("{}060a2b34.01010101.01010f00.13000000.56a8dcb6.5a3c4544.060e2b34.7f7f2a80", umid);
    const std::string import_package = fmt::format("{}060a2b34.01010101.01010f00.13000000.56a8dcb6.5a3d4544.060e2b34.7f7f2a80", umid);
    EXPECT_EQ(m.operational_pattern, "OP-Atom");
    EXPECT_EQ(m.package_name, "1920x1080-red.tif / 1920x1080-red.tif.PHYS");
    EXPECT_EQ(m.material_package_id,
              fmt::format("{}060a2b34.01010101.01010f00.13000000.56a8dcb6.5a3b4544.060e2b34.7f7f2a80", umid));
    EXPECT_EQ(m.referenced_package_ids, std::vector<std::string>{file_package});
    // Vectors compare in order, so the file package has to come before the import package it leads
    // to. The outer parentheses keep the macro from splitting its arguments at the comma inside
    // the braces.
    EXPECT_EQ(m.source_package_ids, (std::vector<std::string>{file_package, import_package}));
    EXPECT_EQ(m.essence_package_id, file_package);
    EXPECT_EQ(m.last_modified, "2016-01-27 15:05:26.000");
    EXPECT_EQ(m.codec, "DNxHR LB");
    EXPECT_EQ(m.picture, (PictureFacts{25.0, 3840u, 2160u, 8u}));
    // The expected rate follows the sample's real size: a file of 1,000,000 bytes would give
    // 1,000,000 * 8 * 25 = 200,000,000.
    EXPECT_EQ(m.bitrate, reference->file_size * 8 * 25);  // one edit unit at 25 per second
    EXPECT_EQ(m.sound_bitrate, std::nullopt);
    EXPECT_EQ(m.start_timecode, "01000000");  // the import source's timecode, at position 0
}

TEST(ReferenceDocuments, InterlacedAvcIntraWithSound) {
    const auto reference = parse_reference("utf8_embedded_text");
    ASSERT_TRUE(reference);
    const MxfMetadata& m = reference->metadata;
    const std::string file_package = fmt::format("{}060a2b34.01010105.01010f20.13000000.f48bcb3f.c4824b22.a002ea5c.a1f5f27e", umid);
    EXPECT_EQ(m.operational_pattern, "OP1a");
    EXPECT_EQ(m.package_name, "RP2057 Example");
    EXPECT_EQ(m.material_package_id,
              fmt::format("{}060a2b34.01010105.01010f20.13000000.a5612069.8f75408d.8221ee1b.6da5fe63", umid));
    EXPECT_EQ(m.referenced_package_ids, std::vector<std::string>{file_package});
    // With no import source in the chain, this list equals the referenced one, unlike in the test
    // above.
    EXPECT_EQ(m.source_package_ids, std::vector<std::string>{file_package});
    EXPECT_EQ(m.essence_package_id, file_package);
    EXPECT_EQ(m.last_modified, "2016-02-22 14:16:40.532");
    EXPECT_EQ(m.codec, "AVC-Intra 100");
    // 540-line fields of a 1080-line frame.
    EXPECT_EQ(m.picture, (PictureFacts{25.0, 1920u, 1080u, 10u}));
    // A zero length yields no rate at all, not a rate of 0.
    EXPECT_EQ(m.bitrate, std::nullopt);  // EssenceLength 0
    EXPECT_EQ(m.sound_bitrate, std::nullopt);
    EXPECT_EQ(m.start_timecode, "09593000");
}

}  // namespace
}  // namespace ovik
