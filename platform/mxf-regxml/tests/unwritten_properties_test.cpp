// A property left unwritten is absent from the document with everything inside it, yet it is read
// as before: whatever makes a conversion fail inside it still makes it fail.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "mxf_regxml/converter.hpp"
#include "mxf_regxml/readers.hpp"
#include "support/mxf_builder.hpp"
#include "support/test_dictionary.hpp"

namespace {

using namespace mxf_regxml::testing;
using ::testing::HasSubstr;
using ::testing::Not;

// The property is named by the label of its element; every other option keeps its default.
mxf_regxml::Options without_tracks() {
    mxf_regxml::Options options;
    options.unwritten_properties = {smpte::UL{package_tracks().element}};
    return options;
}

// Converts in memory and returns either the whole document or the error's message. Text written
// before a failure is dropped, so a test never sees half a document.
std::expected<std::string, std::string> convert_bytes(const Bytes& bytes, const mxf_regxml::Options& options) {
    mxf_regxml::MemoryReader reader(bytes);
    std::string xml;
    auto result = mxf_regxml::convert(reader, xml, dictionary(), options);
    if (!result) return std::unexpected(result.error().message);
    return xml;
}

// The material package with a track sequence, which holds another sequence.
MxfBuilder package_with_tracks() {
    // The chain is package, sequence uuid(10), sequence uuid(11). Tests change this file by
    // position: sets[3] is taken as the outer sequence and sets.back() as the inner one, so the
    // order of these pushes matters.
    MxfBuilder b = minimal_file();
    b.sets[2].items.push_back({package_tracks(), batch({uuid(10)})});
    b.sets.push_back(Set{sequence_key(), {{instance_uid(), uuid(10)}, {component_objects(), batch({uuid(11)})}}});
    b.sets.push_back(Set{sequence_key(), {{instance_uid(), uuid(11)}, {component_length(), be(25, 8)}}});
    return b;
}

TEST(UnwrittenProperties, ThePropertyAndEverythingInsideItAreLeftOut) {
    const Bytes file = package_with_tracks().build();
    const auto whole = convert_bytes(file, {});
    const auto without = convert_bytes(file, without_tracks());
    // Both results are checked before they are dereferenced, since reading the value of a failed
    // std::expected is undefined.
    ASSERT_TRUE(whole && without);
    EXPECT_THAT(*whole, HasSubstr("PackageTracks>"));
    EXPECT_THAT(*whole, HasSubstr("ComponentLength>25<"));
    EXPECT_THAT(*without, Not(HasSubstr("PackageTracks")));
    // The sequences are reached only through the tracks, so no trace of them may remain.
    EXPECT_THAT(*without, Not(HasSubstr("Sequence")));
    EXPECT_THAT(*without, HasSubstr("<r1:PackageName>CAM_A_0001</r1:PackageName>"));
    // What lies outside is written as before.
    EXPECT_THAT(*without, HasSubstr(whole->substr(0, whole->find("<r1:PackageName>"))));
}

TEST(UnwrittenProperties, ValuesThatCannotFailLeaveTheConversionWhole) {
    // One level above the labels' limit, and an array of labels that is well formed.
    MxfBuilder b = package_with_tracks();
    b.sets.back().items.push_back({essence_containers(), batch({uuid(20), uuid(21)})});
    mxf_regxml::Options options = without_tracks();
    // The labels lie at depth 10, so this is the smallest limit that lets them through; the next
    // test shows 9 failing.
    options.max_depth = 10;
    const auto without = convert_bytes(b.build(), options);
    ASSERT_TRUE(without) << without.error();
    EXPECT_THAT(*without, Not(HasSubstr("Sequence")));
}

// Each file is converted with the tracks written and with them left out, and both runs must fail
// with the same message.
TEST(UnwrittenProperties, FailuresInsideThemAreTheSame) {
    struct Case {
        const char* name;
        MxfBuilder file;
        const char* failure;
        // A case gives its own limit only when the depth is what it tests.
        std::size_t max_depth = mxf_regxml::Options{}.max_depth;
    };
    std::vector<Case> cases;
    {
        MxfBuilder b = package_with_tracks();
        // The references now run from uuid(10) to uuid(11) and back to uuid(10).
        b.sets.back().items.push_back({component_objects(), batch({uuid(10)})});  // back to its parent
        cases.push_back({"cycle", b, "cycle"});
    }
    {
        // The written Packages reference, after the material package, a sequence its unwritten
        // tracks hold already.
        MxfBuilder b = package_with_tracks();
        // The sets visited inside unwritten tracks have to be remembered: otherwise this reference
        // to uuid(11) would pass for the first one and the conversion would succeed.
        b.sets[1].items[1].second = batch({uuid(3), uuid(11)});
        cases.push_back({"referenced twice across the boundary", b, "referenced twice"});
    }
    {
        MxfBuilder b = package_with_tracks();
        // The second argument replaces the true count, so the header says 3 while one reference
        // follows.
        b.sets[3].items[1].second = batch({uuid(11)}, 3);  // claims three references
        cases.push_back({"array count larger than its value", b, "claims 3 items"});
    }
    {
        MxfBuilder b = package_with_tracks();
        // Makes a chain 80 sets longer: the first round links uuid(11) to uuid(12), the last
        // uuid(90) to uuid(91), so the 8-bit identifiers do not wrap. The reference is added
        // before the new set is pushed, because afterwards sets.back() is the new set.
        for (int i = 0; i < 80; ++i) {
            auto id = static_cast<std::uint8_t>(11 + i);
            b.sets.back().items.push_back({component_objects(), batch({uuid(static_cast<std::uint8_t>(id + 1))})});
            b.sets.push_back(Set{sequence_key(), {{instance_uid(), uuid(static_cast<std::uint8_t>(id + 1))}}});
        }
        cases.push_back({"nested deeper than the limit", b, "deeper than the limit"});
    }
    {
        MxfBuilder b = package_with_tracks();
        // Six bytes hold the four-byte count, 1, but only half of the four-byte item size.
        b.sets.back().items.push_back({essence_containers(), Bytes{0, 0, 0, 1, 0, 0}});
        cases.push_back({"array of labels without its count and size", b, "has no count and size header"});
    }
    {
        MxfBuilder b = package_with_tracks();
        b.sets.back().items.push_back({essence_containers(), batch({uuid(20), uuid(21)}, 5)});
        cases.push_back({"array of labels claiming more than it holds", b, "claims 5 items"});
    }
    {
        // The innermost sequence's properties lie at depth 9 and the labels of its array at 10.
        MxfBuilder b = package_with_tracks();
        b.sets.back().items.push_back({essence_containers(), batch({uuid(20), uuid(21)})});
        cases.push_back({"labels of an array nested deeper than the limit", b, "deeper than the limit", 9});
    }
    {
        MxfBuilder b = package_with_tracks();
        // The innermost sequence's properties lie at depth 9, one below this limit, so no array of
        // labels is needed to fail.
        cases.push_back({"a set's properties nested deeper than the limit", b, "deeper than the limit", 8});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = c.file.build();
        mxf_regxml::Options whole_options;
        whole_options.max_depth = c.max_depth;
        mxf_regxml::Options without_options = without_tracks();
        without_options.max_depth = c.max_depth;
        const auto whole = convert_bytes(file, whole_options);
        const auto without = convert_bytes(file, without_options);
        ASSERT_FALSE(whole);
        EXPECT_THAT(whole.error(), HasSubstr(c.failure));
        ASSERT_FALSE(without);
        // The whole messages are compared, so the unwritten run must meet the same failure first,
        // not merely one of the same kind.
        EXPECT_EQ(without.error(), whole.error());
    }
}

}  // namespace
