/*
 * Tests how a frame count becomes a timecode text and how an MXF package's start timecode is found
 * in its XML description. The FormatTimecode tests call the formatter with bare numbers. The
 * StartTimecode tests put packages together from text fragments, parse them through Document and
 * query the tree: for one component, for the choice between packages, and for the offset into a
 * referenced source. The fragment builders take values as text, so a test can pass an unreadable
 * one.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "mxf/regxml_text.hpp"
#include "mxf/timecode.hpp"

namespace ovik {
namespace {

constexpr double ntsc30 = 30000.0 / 1001.0;
constexpr double ntsc24 = 24000.0 / 1001.0;
constexpr double ntsc60 = 60000.0 / 1001.0;

// The text is hours, minutes, seconds and frames, without separators and with at least two digits
// each. 900,750 frames at 25 are 36,030 s with no frames left, so 10:00:30:00.
TEST(FormatTimecode, CountsFramesAtTheBase) {
    // The rate says how many units of the count pass in a second, the base how many frames a
    // timecode second holds. If they agree, or differ only by 1000/1001, the count is used as it
    // is. Otherwise it is converted first: 48,000 × 3600 samples become 90,000 frames at 25.
    const struct {
        std::uint64_t frames;
        std::uint64_t base;
        double rate;
        // Drop-frame labels skip numbers, not frames: base 30 loses two numbers in each minute
        // except every tenth. An hour skips 2 × 54 = 108, and 107,892 + 108 = 108,000, labelled
        // 01:00:00;00. Base 60 skips four at a time, so frame 3,600 is 00:01:00;04.
        bool drop;
        std::string_view text;
    } cases[] = {
        {900'750, 25, 25.0, false, "10003000"},
        {90'000, 25, 25.0, false, "01000000"},
        {9'000'000, 25, 25.0, false, "100000000"},  // hours are not wrapped
        {0, 24, 24.0, false, "00000000"},
        {24, 24, 24.0, false, "00000100"},
        // Non-drop counts at the 1000/1001 rate are the timecode's own frame count.
        {108'000, 30, ntsc30, false, "01000000"},
        {107'892, 30, ntsc30, false, "00595612"},  // not rescaled by 30 / 29.97
        {86'400, 24, ntsc24, false, "01000000"},
        {216'000, 60, ntsc60, false, "01000000"},
        {1'267'248, 24, ntsc24, false, "14400200"},
        {108'000, 30, 29.97, false, "01000000"},  // "2997/100" names the same rate
        // Drop-frame counts are labelled with the skipped frame numbers.
        {107'892, 30, ntsc30, true, "01000000"},
        {1'800, 30, ntsc30, true, "00010002"},  // 00:01:00;02: frames 0 and 1 of minute 1 are skipped
        {1'799, 30, ntsc30, true, "00005929"},
        {17'982, 30, ntsc30, true, "00100000"},  // every tenth minute keeps its first frames
        {215'784, 60, ntsc60, true, "01000000"},
        {3'600, 60, ntsc60, true, "00010004"},
        {107'892, 30, 30.0, true, "01000000"},   // a drop-frame count in a track at the base
        {90'000, 25, 25.0, true, "01000000"},    // no drop-frame labels at base 25
        // A count in another unit is converted to frames of the base.
        {48'000 * 3600, 25, 48'000.0, false, "01000000"},
        {48'000, 24, 48'000.0, false, "00000100"},
        {48'000 * 60, 30, 48'000.0, true, "00005928"},  // 60 s of samples: 1,798 frames at 29.97
        {100, 25, 0.0, false, "00000400"},          // a rate of 0 converts nothing
        {100, 25, -1.0, false, "00000400"},
        {119, 120, 120.0, false, "000000119"},      // frames past 99 take three digits
        {360'000 * 120, 1, 1.0, false, "12000000000"},  // and hours past 99
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_timecode(c.frames, c.base, c.rate, c.drop), c.text)
            << c.frames << " at " << c.base << " rate " << c.rate << (c.drop ? " drop" : "");
    }
}

TEST(FormatTimecode, SaturatesHugeCounts) {
    // The largest 64-bit count divided by so small a rate is far out of range, so the result must
    // stop at that largest count. At base 1 this is 5,124,095,576,030,431 whole hours, the digits
    // expected here.
    EXPECT_TRUE(format_timecode(std::numeric_limits<std::uint64_t>::max(), 1, 1e-300).starts_with("5124095576030431"));
    EXPECT_FALSE(format_timecode(std::numeric_limits<std::uint64_t>::max(), 30, ntsc30, true).empty());
}

// A RegXML-like document with the packages given.
struct Document {
    ElementTree tree;
    explicit Document(const std::string& body) {
        // The root declares r0 and r1, the two prefixes the fragments below use.
        const std::string text = "<r0:Preface xmlns:r0=\"urn:g\" xmlns:r1=\"urn:e\">" + body + "</r0:Preface>";
        // This document dies when the constructor returns, so tree has to hold whatever later
        // reads need.
        pugi::xml_document xml;
        EXPECT_TRUE(xml.load_buffer(text.data(), text.size()));
        tree = ElementTree::from_document(xml);
    }
    Element root() const { return tree.root(); }
    // Returns the first source or material package in walk order with this identifier, or an empty
    // Element if there is none. The callback returns false once found is set, which ends the walk.
    Element package(std::string_view id) const {
        Element found;
        for_each_element(root(), [&](const Element& node) {
            if ((local_name(node) == "SourcePackage" || local_name(node) == "MaterialPackage") &&
                find_text(node, "PackageID") == id) {
                found = node;
            }
            return !found;
        });
        return found;
    }
};

// An empty edit_rate leaves the EditRate element out altogether.
std::string timecode_track(std::string_view edit_rate, std::string_view start, std::string_view fps,
                           std::string_view drop = "False") {
    std::string rate = edit_rate.empty() ? "" : fmt::format("<r1:EditRate>{}</r1:EditRate>", edit_rate);
    return fmt::format(
        "<r0:TimelineTrack>{}<r1:TrackSegment><r0:Sequence><r1:ComponentObjects><r0:Timecode>"
        "<r1:StartTimecode>{}</r1:StartTimecode><r1:FramesPerSecond>{}</r1:FramesPerSecond>"
        "<r1:DropFrame>{}</r1:DropFrame></r0:Timecode></r1:ComponentObjects></r0:Sequence></r1:TrackSegment>"
        "</r0:TimelineTrack>",
        rate, start, fps, drop);
}

// Builds a track whose clip points into the package named by reference, at the given position.
// Unlike in timecode_track, an empty edit_rate still writes the element, with no text in it.
std::string source_clip_track(std::string_view edit_rate, std::string_view position, std::string_view reference) {
    return fmt::format(
        "<r0:TimelineTrack><r1:EditRate>{}</r1:EditRate><r1:TrackSegment><r0:Sequence><r1:ComponentObjects>"
        "<r0:SourceClip><r1:StartPosition>{}</r1:StartPosition><r1:SourcePackageID>{}</r1:SourcePackageID>"
        "</r0:SourceClip></r1:ComponentObjects></r0:Sequence></r1:TrackSegment></r0:TimelineTrack>",
        edit_rate, position, reference);
}

// Without a descriptor the EssenceDescription element is left out. Arguments go in unescaped, so
// they must already be valid XML content.
std::string package(std::string_view kind, std::string_view id, std::string_view tracks, std::string_view descriptor = "") {
    std::string description =
        descriptor.empty() ? "" : fmt::format("<r1:EssenceDescription><r0:{}/></r1:EssenceDescription>", descriptor);
    return fmt::format("<r0:{0}><r1:PackageID>{1}</r1:PackageID><r1:PackageTracks>{2}</r1:PackageTracks>{3}</r0:{0}>",
                       kind, id, tracks, description);
}

// A negative or empty start, or a base that is zero or no number, gives no timecode, while a bad
// EditRate only makes the base serve as the rate. The drop-frame flag is read as True and as true.
TEST(StartTimecode, ReadsOneComponent) {
    const struct {
        std::string track;
        std::optional<std::string_view> text;
    } cases[] = {
        {timecode_track("25/1", "900750", "25"), "10003000"},
        {timecode_track("", "90000", "25"), "01000000"},  // no EditRate: the rate is the base
        {timecode_track("30000/1001", "107892", "30", "True"), "01000000"},
        {timecode_track("30000/1001", "107892", "30", "true"), "01000000"},
        {timecode_track("30000/1001", "108000", "30", "False"), "01000000"},
        {timecode_track("25/0", "90000", "25"), "01000000"},  // an unreadable EditRate keeps the base
        {timecode_track("25/1", "+90000", "25"), "01000000"},
        {timecode_track("25/1", "-90000", "25"), std::nullopt},
        {timecode_track("25/1", "", "25"), std::nullopt},
        {timecode_track("25/1", "90000", "0"), std::nullopt},
        {timecode_track("25/1", "90000", "x"), std::nullopt},
    };
    for (const auto& c : cases) {
        const Document document(package("MaterialPackage", "m", c.track));
        EXPECT_EQ(find_start_timecode(document.root(), "MaterialPackage"), c.text) << c.track;
    }
}

TEST(StartTimecode, TheNearestTrackGivesTheRate) {
    // The walk stops at the first element whose name ends with "Track", even without an EditRate;
    // "PackageTracks" is passed over only because the track inside it comes first.
    const Document no_rate(
        "<r0:MaterialPackage><r1:EditRate>48000/1</r1:EditRate><r1:PackageTracks><r0:StaticTrack>"
        "<r0:Timecode><r1:StartTimecode>90000</r1:StartTimecode><r1:FramesPerSecond>25</r1:FramesPerSecond>"
        "</r0:Timecode></r0:StaticTrack></r1:PackageTracks></r0:MaterialPackage>");
    // Had the package's 48000/1 been used, 90,000 units would be 1.875 s instead of one hour at
    // 25.
    EXPECT_EQ(find_start_timecode(no_rate.root(), "MaterialPackage"), "01000000");
}

TEST(StartTimecode, MaterialPackageFirstThenSourcePackages) {
    // The source package comes first in the document and says two hours (180,000 / 25 = 7,200 s),
    // yet the material package's one hour has to win.
    const Document both(package("SourcePackage", "s", timecode_track("25/1", "180000", "25"), "CDCIDescriptor") +
                        package("MaterialPackage", "m", timecode_track("25/1", "90000", "25")));
    EXPECT_EQ(start_timecode(both.root(), both.package("s")), "01000000");

    // The material package has a clip but no timecode, so the search moves on to the source
    // package. Its first timecode has base 0 and is passed over; the second gives 02:00:00:00.
    const Document source_only(package("MaterialPackage", "m", source_clip_track("25/1", "0", "s")) +
                               package("SourcePackage", "s", timecode_track("25/1", "0", "0") +
                                                                 timecode_track("25/1", "180000", "25"),
                                       "CDCIDescriptor"));
    EXPECT_EQ(start_timecode(source_only.root(), source_only.package("s")), "02000000");

    const Document none(package("MaterialPackage", "m", timecode_track("25/1", "1", "0")));
    EXPECT_EQ(start_timecode(none.root(), Element{}), std::nullopt);
}

// An essence package that starts into a tape source: the clip's start is the tape timecode's start
// plus the StartPosition of the essence package's reference to the tape.
TEST(StartTimecode, AddsTheOffsetIntoAReferencedSource) {
    const std::string tape_id = "urn:smpte:umid:060a2b34.00000000.00000000.00000000.00000000.00000000.00000000.0000000e";
    // The position counts units of the essence track's own EditRate and is converted to frames of
    // the tape's base before it is added. 36,211,200 samples / 48,000 = 754.4 s, which at 25 is
    // 18,860 frames or 00:12:34:10, as in the picture case. At 24000/1001 a frame is 2,002
    // samples, so 2,537,030,496 samples are 1,267,248 frames.
    const struct {
        const char* what;
        std::string essence_track;  // the essence package's track referencing the tape
        std::string tape_timecode;
        std::string_view descriptor;
        std::string_view text;
    } cases[] = {
        {"picture at 25", source_clip_track("25/1", "18860", tape_id), timecode_track("25/1", "0", "25"),
         "CDCIDescriptor", "00123410"},
        {"sound in samples", source_clip_track("48000/1", "36211200", tape_id), timecode_track("25/1", "0", "25"),
         "WAVEPCMDescriptor", "00123410"},
        {"23.976 picture", source_clip_track("24000/1001", "1267248", tape_id), timecode_track("24000/1001", "0", "24"),
         "CDCIDescriptor", "14400200"},
        {"23.976 sound", source_clip_track("48000/1", "2537030496", tape_id), timecode_track("24000/1001", "0", "24"),
         "WAVEPCMDescriptor", "14400200"},
        {"tape not at zero", source_clip_track("25/1", "25", tape_id), timecode_track("25/1", "90000", "25"),
         "CDCIDescriptor", "01000100"},
        {"drop frame", source_clip_track("30000/1001", "107892", tape_id),
         timecode_track("30000/1001", "0", "30", "True"), "CDCIDescriptor", "01000000"},
        {"offset 0", source_clip_track("25/1", "0", tape_id), timecode_track("25/1", "90000", "25"), "CDCIDescriptor",
         "01000000"},
        {"negative offset", source_clip_track("25/1", "-25", tape_id), timecode_track("25/1", "90000", "25"),
         "CDCIDescriptor", "00595900"},
        {"reference without edit rate", source_clip_track("", "25", tape_id), timecode_track("25/1", "0", "25"),
         "CDCIDescriptor", "00000100"},
        {"unreadable position", source_clip_track("25/1", "x", tape_id), timecode_track("25/1", "0", "25"),
         "CDCIDescriptor", "00000000"},
        {"reference to another package", source_clip_track("25/1", "18860", "urn:other"),
         timecode_track("25/1", "0", "25"), "CDCIDescriptor", "00000000"},
    };
    for (const auto& c : cases) {
        // The material package has no timecode, so the answer must come through the essence
        // package's reference to the tape. The spaces around the tape's identifier must not keep
        // the two from matching.
        const Document document(
            package("MaterialPackage", "m", source_clip_track("25/1", "0", "essence")) +
            package("SourcePackage", "essence", c.essence_track, c.descriptor) +
            package("SourcePackage", " " + tape_id + " ", c.tape_timecode, "TapeDescriptor"));
        EXPECT_EQ(start_timecode(document.root(), document.package("essence")), c.text) << c.what;
    }
}

TEST(StartTimecode, OwnTimecodeOfTheEssencePackageGetsNoOffset) {
    // The clip refers to the package itself at position 500. Added in, it would move the start by
    // 500 / 25 = 20 s to 01:00:20:00.
    const Document document(package("SourcePackage", "essence",
                                    timecode_track("25/1", "90000", "25") + source_clip_track("25/1", "500", "essence"),
                                    "CDCIDescriptor"));
    EXPECT_EQ(start_timecode(document.root(), document.package("essence")), "01000000");
}

}  // namespace
}  // namespace ovik
