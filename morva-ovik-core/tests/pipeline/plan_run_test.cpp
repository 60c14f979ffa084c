/*
 * Checks how groups of media files become a list of rename operations, each pairing a file with
 * its target path. The in-place flag decides the folder: the file's own one, or the single
 * destination. Names come from a Namer built by the helper below, and plans are compared as target
 * texts in file order. The failure tests fix which error is reported and when. The last test holds
 * plan_targets and plan_run to the same paths.
 */
#include "pipeline/plan_run.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "test_support/mxf_records.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;
using ::testing::IsEmpty;
using testing::FileFacts;
using testing::make_file;

// Variables mode is given no pattern here. Creation still succeeds, and the error appears only
// when a name is built, which the failure test relies on.
Namer namer_for(NamingMode mode) {
    NamingConfig config;
    config.mode = mode;
    config.date_format = "YYMMDD";
    config.slash_mode = SlashMode::Combine;
    config.slash_separator = " - ";
    auto namer = Namer::create(std::move(config));
    EXPECT_TRUE(namer) << namer.error().text();
    return std::move(*namer);
}

// The Show files lie in different folders and differ in track kind, so a plan shows both the
// folder choice and the numbering: the video file becomes V01 and the audio file A01.
std::vector<PackageGroup> two_groups() {
    return {
        PackageGroup{"Show", {make_file({.path = "/cam/A001.mxf", .package = "Show"}),
                              make_file({.path = "/cam/sub/A002.mxf", .package = "Show", .kind = TrackKind::Audio})}},
        PackageGroup{"Zeta", {make_file({.path = "/other/Z.mxf", .package = "Zeta"})}},
    };
}

std::vector<std::string> targets(const std::vector<RenameOp>& plan) {
    std::vector<std::string> out;
    for (const RenameOp& op : plan) out.push_back(op.target.string());
    return out;
}

TEST(PlanRun, InPlacePutsEachNewNameBesideItsFileWhateverTheDestination) {
    const Namer namer = namer_for(NamingMode::PackageName);
    // A destination may be set while in-place is on; it must then change nothing.
    for (const std::optional<fs::path>& destination : {std::optional<fs::path>(), std::optional<fs::path>("/dest")}) {
        const auto plan = plan_run(two_groups(), namer, destination, true);
        ASSERT_TRUE(plan.has_value()) << plan.error().text();
        EXPECT_THAT(targets(*plan), ::testing::ElementsAre("/cam/Show_V01.mxf", "/cam/sub/Show_A01.mxf", "/other/Zeta_V01.mxf"));
        // The operation carries the whole source file, not just its path. Index 1 is the audio
        // file, the second of the first group.
        EXPECT_EQ((*plan)[1].file, two_groups()[0].files[1]);
    }
}

TEST(PlanRun, WithoutInPlaceEverythingGoesToTheDestination) {
    // Files from three source folders end up side by side in one folder, so the subfolder /cam/sub
    // is not recreated under /dest.
    const auto plan = plan_run(two_groups(), namer_for(NamingMode::PackageName), fs::path("/dest"), false);
    ASSERT_TRUE(plan.has_value());
    EXPECT_THAT(targets(*plan), ::testing::ElementsAre("/dest/Show_V01.mxf", "/dest/Show_A01.mxf", "/dest/Zeta_V01.mxf"));
}

TEST(PlanRun, FailuresEndThePlanInFileOrder) {
    const Namer namer = namer_for(NamingMode::PackageName);
    const auto no_destination = plan_run(two_groups(), namer, std::nullopt, false);
    ASSERT_FALSE(no_destination.has_value());
    EXPECT_EQ(no_destination.error().text(), "Invalid naming pattern: Destination required unless in-place");
    // A plan of no files needs no destination.
    const auto empty = plan_run({}, namer, std::nullopt, false);
    ASSERT_TRUE(empty.has_value());
    EXPECT_THAT(*empty, IsEmpty());

    // Neither path has a file name to put a new name beside. An empty parent alone is no error,
    // since the bare A001.mxf below has one too and is accepted.
    for (const char* path : {"/", ""}) {
        const std::vector<PackageGroup> rootless{PackageGroup{"Show", {make_file({.path = path, .package = "Show"})}}};
        const auto failed = plan_run(rootless, namer, std::nullopt, true);
        ASSERT_FALSE(failed.has_value()) << path;
        EXPECT_EQ(failed.error().text(), std::string("Invalid naming pattern: No parent folder for ") + path);
    }
    // A bare name lies in the current folder.
    const std::vector<PackageGroup> bare{PackageGroup{"Show", {make_file({.path = "A001.mxf", .package = "Show"})}}};
    const auto beside = plan_run(bare, namer, std::nullopt, true);
    ASSERT_TRUE(beside.has_value());
    EXPECT_EQ((*beside)[0].target, fs::path("Show_V01.mxf"));

    // A naming failure comes before a missing destination.
    const auto naming = plan_run(two_groups(), namer_for(NamingMode::Variables), std::nullopt, false);
    ASSERT_FALSE(naming.has_value());
    EXPECT_EQ(naming.error().text(), "Invalid naming pattern: Pattern required for variables mode");
}

// The targets are joined as text, with each folder made once for the files that share it: they must
// be exactly what "/" joins, whatever the folders' spelling and however the files alternate.
TEST(PlanRun, TargetsAreWhatJoiningTheFolderAndTheNewNameGives) {
    const Namer namer = namer_for(NamingMode::PackageName);
    std::vector<MxfFile> files;
    // The order returns to /cam after other folders, so a folder text kept from an earlier file
    // must be matched to the right one. /cams shares its first letters with /cam, H.mxf has no
    // folder at all, and /I.mxf lies in the root.
    for (const char* path : {"/cam/A.mxf", "/cam//B.mxf", "/cam/sub/C.mxf", "/cam/D.mxf", "/cams/E.mxf", "cam/./F.mxf",
                             "rel/G.mxf", "H.mxf", "/I.mxf", "/cam/J.mxf"}) {
        files.push_back(make_file({.path = path, .package = "Show"}));
    }
    const std::vector<PackageGroup> groups{PackageGroup{"Show", files}};
    // Each expected name is built for its file alone, so this test checks the joining and not the
    // naming.
    const auto name = [&](const MxfFile& file) { return build_new_name(namer, file, Resolution::UnknownRes).value(); };
    const std::optional<fs::path> no_destination;
    // The destinations differ in how they end: /dest needs a slash added, while /dest/ and / must
    // not get a second one. On a POSIX system the backslash is an ordinary character, so that
    // target is C:\dest/Show_V01.mxf.
    for (const auto& [destination, in_place] :
         {std::pair{no_destination, true}, {std::optional<fs::path>("/dest"), false},
          {std::optional<fs::path>("/dest/"), false}, {std::optional<fs::path>("/"), false},
          {std::optional<fs::path>("C:\\dest"), false}}) {
        const auto planned = plan_targets(groups, namer, destination, in_place);
        ASSERT_TRUE(planned.has_value()) << planned.error().text();
        ASSERT_EQ(planned->size(), files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            const fs::path folder = in_place ? files[i].path.parent_path() : *destination;
            const fs::path expected = folder.empty() ? fs::path(name(files[i])) : folder / name(files[i]);
            // The raw text is compared because path equality works by component and would let a
            // doubled slash through.
            EXPECT_EQ((*planned)[i].native(), expected.native()) << files[i].path;
        }
        const auto plan = plan_run(groups, namer, destination, in_place);
        ASSERT_TRUE(plan.has_value());
        // Both functions must give the same targets at the same positions, so a caller may use
        // plan_targets to learn where plan_run will put each file.
        for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ((*plan)[i].target, (*planned)[i]);
    }
}

}  // namespace
}  // namespace ovik
