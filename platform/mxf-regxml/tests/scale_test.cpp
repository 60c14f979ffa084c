// Headers that are large but well-formed convert in time that grows with their size; headers that are
// large only in their number of sets, empty ones included, are stopped by the limits.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "mxf_builder.hpp"
#include "mxf_regxml/converter.hpp"
#include "mxf_regxml/readers.hpp"
#include "support/test_dictionary.hpp"

namespace {

using namespace mxf_regxml::testing;
using ::testing::HasSubstr;

std::expected<std::string, std::string> convert_bytes(const Bytes& bytes, const mxf_regxml::Options& options = {}) {
    mxf_regxml::MemoryReader reader(bytes);
    std::string xml;
    auto result = mxf_regxml::convert(reader, xml, dictionary(), options);
    if (!result) return std::unexpected(result.error().message);
    return xml;
}

std::size_t occurrences(std::string_view text, std::string_view what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

// The minimal file followed by `count` empty sets, all inside the counted header.
Bytes with_empty_sets(std::size_t count) {
    MxfBuilder b = minimal_file();
    const Bytes empty = klv(sequence_key(), {});
    b.trailing.reserve(count * empty.size());
    for (std::size_t i = 0; i < count; ++i) b.trailing.insert(b.trailing.end(), empty.begin(), empty.end());
    // Counted from the primer pack, which follows the 108-byte partition pack, to the end of the file.
    b.header_byte_count = minimal_file().build().size() - 108 + b.trailing.size();
    return b.build();
}

TEST(Scale, WeakReferencesToASetWithManyItemsFindItsIdentifierOnce) {
    // 50,000 clips refer weakly (their data definition) to the material package, whose PackageID
    // comes after 30,000 other items.
    constexpr std::uint32_t clips = 50'000;
    MxfBuilder b = minimal_file();
    add_package_references(b, clips, 0);
    const Property dark{0xff01, {0xa6, 0x42, 0x99, 0xca, 0x1e, 0x8b, 0x76, 0x6a, 0x4f, 0x63, 0xee, 0x26, 0x2f, 0x3d, 0x48, 0x8f}};
    auto& package_items = b.sets[2].items;
    package_items.insert(package_items.begin() + 1, 30'000, {dark, Bytes{}});
    for (Set& set : b.sets) {
        if (set.key == source_clip_key()) set.items.push_back({data_definition(), uuid(3)});
    }
    auto xml = convert_bytes(b.build());
    ASSERT_TRUE(xml) << xml.error();
    EXPECT_EQ(occurrences(*xml, "SourcePackageID>urn:smpte:umid:"), clips);
    // Each reference is written as the material package's identifier.
    const std::size_t uid = xml->find("uid=\"", xml->find("MaterialPackage"));
    ASSERT_NE(uid, std::string::npos);
    const std::string package_umid = xml->substr(uid + 5, xml->find('"', uid + 5) - uid - 5);
    EXPECT_EQ(occurrences(*xml, "ComponentDataDefinition>" + package_umid + "</"), clips);
}

// Sets are found by InstanceUID among more than 65,535 of them, the positions the usual header's
// index holds, and a repeated InstanceUID among them is still caught.
TEST(Scale, SetsAreFoundAndRepeatsCaughtAmongMoreThanSixteenBitsOfSets) {
    constexpr std::uint32_t clips = 70'000;
    MxfBuilder b = minimal_file();
    add_package_references(b, clips, 0);
    auto xml = convert_bytes(b.build());
    ASSERT_TRUE(xml) << xml.error();
    EXPECT_EQ(occurrences(*xml, "SourcePackageID>urn:smpte:umid:"), clips);
    EXPECT_EQ(occurrences(*xml, "Missing set"), 0U);

    b.sets.push_back(b.sets[b.sets.size() / 2]);
    auto repeated = convert_bytes(b.build());
    ASSERT_FALSE(repeated);
    EXPECT_THAT(repeated.error(), HasSubstr("share the InstanceUID"));
}

// A counted header is read in pieces as its sets are reached; one that spans many pieces, with sets
// cut by their edges, and one that ends in a fill longer than a piece, give the document that the
// same header gives when read open, packet by packet.
TEST(Scale, ACountedHeaderOfManyPiecesReadsAsTheOpenOne) {
    MxfBuilder b = minimal_file();
    add_package_references(b, 20'000, 300);
    b.header_byte_count = 0;
    const auto open = convert_bytes(b.build());
    ASSERT_TRUE(open) << open.error();
    ASSERT_GT(open->size(), 1'000'000U);

    b.header_byte_count = std::nullopt;  // counted from the primer pack
    const auto counted = convert_bytes(b.build());
    ASSERT_TRUE(counted) << counted.error();
    EXPECT_TRUE(*counted == *open);

    const Key fill = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x02, 0x03, 0x01, 0x02, 0x10, 0x01, 0x00, 0x00, 0x00};
    const std::size_t sets_from_primer = b.build().size() - 108;  // after the 108-byte partition pack
    b.trailing = klv(fill, Bytes(300'000, 0));
    b.header_byte_count = sets_from_primer + b.trailing.size();
    const auto with_fill = convert_bytes(b.build());
    ASSERT_TRUE(with_fill) << with_fill.error();
    EXPECT_TRUE(*with_fill == *open);
}

TEST(Caps, EmptySetsCountTowardTheLimits) {
    {
        SCOPED_TRACE("a million and one sets");
        auto xml = convert_bytes(with_empty_sets(1'000'001 - 3));
        ASSERT_FALSE(xml);
        EXPECT_THAT(xml.error(), HasSubstr("more than the limit of 1000000 sets"));
    }
    {
        SCOPED_TRACE("keys and lengths are header bytes");
        const Bytes file = with_empty_sets(1'000);  // 20 bytes each: the minimal file's sets are fewer than 300
        mxf_regxml::Options options;
        options.max_header_bytes = 10'000;
        auto xml = convert_bytes(file, options);
        ASSERT_FALSE(xml);
        EXPECT_THAT(xml.error(), HasSubstr("exceeds the limit of 10000 bytes"));
        options.max_header_bytes = 30'000;
        EXPECT_TRUE(convert_bytes(file, options));
    }
}

}  // namespace
