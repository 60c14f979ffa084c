/*
 * Tests how MXF files are sorted into groups by package name and resolution class, and which
 * referenced essence no file carries. group_files runs first; its groups and the same files then
 * go to find_essence_gaps, which reports per group. Audio that its own folder does not classify
 * borrows a class from the video of its package. The summary helper flattens groups to text, so
 * one comparison covers group order, class and file order.
 */
#include <gtest/gtest.h>

#include "naming/grouping.hpp"
#include "support/printers.hpp"
#include "test_support/mxf_records.hpp"

namespace ovik {
namespace {

using testing::FileFacts;
using testing::make_file;
using R = Resolution;

// No kind is passed, so make_file's default has to be video.
MxfFile video(std::string path, std::string package, std::optional<std::string> codec = std::nullopt) {
    return make_file({.path = std::move(path), .package = std::move(package), .codec = std::move(codec)});
}

MxfFile audio(std::string path, std::string package) {
    return make_file({.path = std::move(path), .package = std::move(package), .kind = TrackKind::Audio});
}

// Each group as "name|class|path,path,...".
std::vector<std::string> summary(const std::vector<PackageGroup>& groups) {
    std::vector<std::string> lines;
    for (const PackageGroup& group : groups) {
        std::string line = group.name + "|" + std::string(resolution_text(group.resolution)) + "|";
        for (std::size_t i = 0; i < group.files.size(); ++i) {
            if (i > 0) line += ",";
            line += group.files[i].path.string();
        }
        lines.push_back(line);
    }
    return lines;
}

TEST(GroupFiles, EmptyInputGivesNothing) {
    EXPECT_TRUE(group_files({}, kResolutionThresholdMbps).empty());
    EXPECT_TRUE(find_essence_gaps({}, {}).empty());
}

TEST(GroupFiles, AudioBorrowsTheClassOfItsFoldersVideo) {
    // In folders A and B the audio stands before its video, so the videos' classes must be known
    // before audio is settled. Within a group the files keep their input order.
    const auto groups = group_files({audio("/m/A/p.A01.mxf", "P"), video("/m/A/p.V01.mxf", "P", "AVC-Intra 100"),
                                     audio("/m/B/p.A01.mxf", "P"), video("/m/B/p.V01.mxf", "P", "DNxHD 36"),
                                     audio("/m/C/p.A01.mxf", "P")},  // no video here: the first video's class
                                    kResolutionThresholdMbps);
    EXPECT_EQ(summary(groups), (std::vector<std::string>{"P|HiRes|/m/A/p.A01.mxf,/m/A/p.V01.mxf,/m/C/p.A01.mxf",
                                                         "P|LoRes|/m/B/p.A01.mxf,/m/B/p.V01.mxf"}));
}

TEST(GroupFiles, FirstClassifiedVideoInInputOrderWhenNoFolderMatches) {
    // The LoRes video is first in the input though its group comes second in the result; the audio
    // in /m/C follows the input.
    const auto groups = group_files({video("/m/B/p.V01.mxf", "P", "DNxHD 36"), video("/m/A/p.V01.mxf", "P", "AVC"),
                                     audio("/m/C/p.A01.mxf", "P")},
                                    kResolutionThresholdMbps);
    EXPECT_EQ(summary(groups), (std::vector<std::string>{"P|HiRes|/m/A/p.V01.mxf", "P|LoRes|/m/B/p.V01.mxf,/m/C/p.A01.mxf"}));
}

TEST(GroupFiles, UnknownVideoAndOwnClassesStay) {
    // For audio the file's own folder outranks borrowing: v.A01.mxf is LoRes by its Proxy folder
    // although its package has an AVC video classed as HiRes.
    const auto groups = group_files(
        {video("/m/1/u.V01.mxf", "U"), audio("/m/1/u.A01.mxf", "U"),          // nothing to borrow from
         video("/m/1/v.V01.mxf", "V", "AVC"), audio("/m/Proxy/v.A01.mxf", "V"),  // its folder classifies it
         video("/m/Proxy/v.V01.mxf", "V")},                                     // so does the video's
        kResolutionThresholdMbps);
    EXPECT_EQ(summary(groups), (std::vector<std::string>{"U|UnknownRes|/m/1/u.V01.mxf,/m/1/u.A01.mxf",
                                                         "V|HiRes|/m/1/v.V01.mxf",
                                                         "V|LoRes|/m/Proxy/v.A01.mxf,/m/Proxy/v.V01.mxf"}));
}

TEST(GroupFiles, AudioNeverRegistersAClass) {
    // An audio file classified by its folder gives nothing to the video of its package.
    const auto groups = group_files({audio("/m/Proxy/p.A01.mxf", "P"), video("/m/1/p.V01.mxf", "P")},
                                    kResolutionThresholdMbps);
    EXPECT_EQ(summary(groups), (std::vector<std::string>{"P|LoRes|/m/Proxy/p.A01.mxf", "P|UnknownRes|/m/1/p.V01.mxf"}));
}

TEST(GroupFiles, FoldersCompareByComponents) {
    // The first video is LoRes, so audio whose folder fails to match lands in LoRes, as the /m/b
    // file does. A doubled slash, a dot component and a backslash do not prevent the match with
    // /m/B, which is HiRes.
    const auto groups = group_files({video("/m/A/p.V01.mxf", "P", "DNxHD"), video("/m/B/p.V01.mxf", "P", "AVC"),
                                     audio("/m//B/./p.A01.mxf", "P"), audio("/m\\B/p.A02.mxf", "P"),
                                     audio("/m/b/p.A03.mxf", "P")},  // letter case counts: no match
                                    kResolutionThresholdMbps);
    EXPECT_EQ(summary(groups),
              (std::vector<std::string>{"P|HiRes|/m/B/p.V01.mxf,/m//B/./p.A01.mxf,/m\\B/p.A02.mxf",
                                        "P|LoRes|/m/A/p.V01.mxf,/m/b/p.A03.mxf"}));
}

TEST(GroupFiles, FileWithoutParentFolder) {
    // Classified with the folder "."; for borrowing its folder is the empty path.
    const auto groups = group_files({video("/m/Proxy/p.V01.mxf", "P"), video("p.V01.mxf", "P", "AVC"),
                                     audio("p.A01.mxf", "P")},
                                    kResolutionThresholdMbps);
    // Had the two empty folders not matched, the audio would have taken LoRes from the first
    // video, the one in /m/Proxy.
    EXPECT_EQ(summary(groups), (std::vector<std::string>{"P|HiRes|p.V01.mxf,p.A01.mxf", "P|LoRes|/m/Proxy/p.V01.mxf"}));
}

TEST(GroupFiles, OrderByNameBytesThenClassWhateverTheInputOrder) {
    // "A" has no classified video, so its audio keeps the classes its folders give and its video
    // stays unknown: three groups of one name.
    std::vector<MxfFile> files = {video("/m/1/a.mxf", "a", "AVC"),    video("/m/1/z.mxf", "Z"),
                                  video("/m/1/ab.mxf", "AB", "AVC"),  video("/m/1/u.mxf", "A"),
                                  audio("/m/Low/l.mxf", "A"),         audio("/m/High/h.mxf", "A"),
                                  video("/m/1/p.mxf", "p"),           video("/m/1/P.mxf", "P")};
    // Byte order puts ASCII capitals before small letters and a name before its own extensions: A,
    // AB, P, Z, a, p. Within a name the order is HiRes, LoRes, UnknownRes.
    const std::vector<std::string> expected = {"A|HiRes|/m/High/h.mxf", "A|LoRes|/m/Low/l.mxf", "A|UnknownRes|/m/1/u.mxf",
                                               "AB|HiRes|/m/1/ab.mxf", "P|UnknownRes|/m/1/P.mxf",
                                               "Z|UnknownRes|/m/1/z.mxf", "a|HiRes|/m/1/a.mxf",
                                               "p|UnknownRes|/m/1/p.mxf"};
    EXPECT_EQ(summary(group_files(files, kResolutionThresholdMbps)), expected);
    // The same result after reversal depends on each group having one file here. Two files in a
    // group would change places, as files within a group keep input order.
    std::reverse(files.begin(), files.end());
    EXPECT_EQ(summary(group_files(files, kResolutionThresholdMbps)), expected);
}

TEST(GroupFiles, ThresholdDecidesByBitrate) {
    const MxfFile file = make_file({.path = "/m/1/p.V01.mxf", .package = "P", .codec = "JPEG 2000", .bitrate = 150'000'000});
    // 150,000,000 bit/s is 150 Mbps, so the same file is HiRes against a threshold of 100 and
    // LoRes against 200.
    EXPECT_EQ(group_files({file}, 100).front().resolution, R::HiRes);
    EXPECT_EQ(group_files({file}, 200).front().resolution, R::LoRes);
    // Proxy in the file's own name does not classify it; in the other tests it is a folder that
    // does.
    EXPECT_EQ(classify_file_resolution(make_file({.path = "Proxy.V01.mxf"}), 100), R::UnknownRes);
}

MxfFile carrying(std::string package, std::optional<std::string> essence, std::vector<std::string> references) {
    // Braced initializers are evaluated from left to right, so path copies package before it is
    // moved from.
    return make_file({.path = "/m/1/" + package + ".mxf", .package = std::move(package),
                      .references = std::move(references), .essence = std::move(essence)});
}

TEST(EssenceGaps, MissingReferencesPerPackage) {
    // An expected gap holds the package, the missing identifiers, how many distinct ones are
    // referenced, how many of those are carried, and the class. T references Z, S1 and x. S1 is
    // found in package S, so carriers are looked for in all files, while T's own T1 adds nothing
    // because it is not referenced: 3 and 1.
    const std::vector<MxfFile> files = {
        carrying("P", "X", {"X", "Y"}), carrying("P", std::nullopt, {"X", "Z", "Y"}),  // X, Y, Z referenced
        carrying("Q", "W", {"W"}),                                                      // complete
        carrying("R", std::nullopt, {"V"}),                                             // carries nothing itself
        carrying("S", "S1", {}),                                                        // references nothing
        carrying("T", "T1", {"Z", "S1", "x"}),  // S1 carried by another package; "x" is not "X"
    };
    const auto groups = group_files(files, kResolutionThresholdMbps);
    const auto gaps = find_essence_gaps(groups, files);
    const std::vector<EssenceGap> expected = {
        {"P", {"Y", "Z"}, 3, 1, R::UnknownRes},
        {"T", {"Z", "x"}, 3, 1, R::UnknownRes},
    };
    EXPECT_EQ(gaps, expected);
}

TEST(EssenceGaps, RepeatedReferencesCountOnce) {
    // X is referenced and carried by both files, yet counts once: X and Y make 2 referenced, of
    // which 1 is carried.
    const std::vector<MxfFile> files = {carrying("P", "X", {"X", "Y"}), carrying("P", "X", {"X"})};
    const auto gaps = find_essence_gaps(group_files(files, kResolutionThresholdMbps), files);
    EXPECT_EQ(gaps, (std::vector<EssenceGap>{{"P", {"Y"}, 2, 1, R::UnknownRes}}));
}

TEST(EssenceGaps, GapsFollowGroupOrderAndKeepTheirClass) {
    std::vector<MxfFile> files = {carrying("B", "b", {"b", "gone"}), carrying("A", "a", {"gone"})};
    // The Proxy folder puts this file in a LoRes group of its own, so package A gets two gaps,
    // each with only its own group's references.
    files.push_back(make_file({.path = "/m/Proxy/A.mxf", .package = "A", .kind = TrackKind::Audio,
                               .references = {"lost"}, .essence = "a2"}));
    const auto gaps = find_essence_gaps(group_files(files, kResolutionThresholdMbps), files);
    ASSERT_EQ(gaps.size(), 3u);
    EXPECT_EQ(gaps[0], (EssenceGap{"A", {"lost"}, 1, 0, R::LoRes}));
    EXPECT_EQ(gaps[1], (EssenceGap{"A", {"gone"}, 1, 0, R::UnknownRes}));
    EXPECT_EQ(gaps[2], (EssenceGap{"B", {"gone"}, 2, 1, R::UnknownRes}));
}

}  // namespace
}  // namespace ovik
