/*
 * Checks which files find_mxf_files picks from a folder tree and in what order. The tests build
 * small trees in scratch folders and compare the paths, made relative to the searched folder, with
 * an exact list, so both a missing entry and a wrong order fail.
 */
#include "pipeline/find_mxf_files.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "test_support/files.hpp"
#include "test_support/scratch_folder.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::ScratchFolder;
using testing::write_file;

std::vector<std::string> relative(const std::vector<fs::path>& paths, const fs::path& root) {
    std::vector<std::string> out;
    for (const fs::path& p : paths) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. A mismatch is recorded and the loop goes on.
        EXPECT_EQ(p.native().rfind(root.native(), 0), 0u) << "not joined to the folder as passed in: " << p;
        out.push_back(p.lexically_relative(root).generic_string());
    }
    return out;
}

TEST(FindMxfFiles, KeepsRegularFilesWithTheMxfExtensionInAnyCase) {
    ScratchFolder dir;
    fs::create_directories(dir / "sub");
    // A folder with a media name must not be listed itself, yet the file inside it must be.
    fs::create_directories(dir / "clips.mxf");
    // Copies an undo set aside to delete (".ovik-undo-…") are no media, whichever form their name has;
    // names that only look a little like them are.
    for (const char* name : {"b.mxf", "A.MXF", "sub/c.Mxf", "notes.txt", ".mxf", "clip.mxf.bak", "trailing.",
                             "clips.mxf/inner.mxf", "mxf", "x.mxff", ".ovik-undo-Ab12Cd-clip.mxf",
                             "sub/.ovik-undo-Ab12Cd.mxf", ".ovik-undo-Ab1-clip.mxf", ".ovik-undo-Ab12Cd.MXF"}) {
        write_file(dir / name, "x");
    }
    const auto found = find_mxf_files(dir.path());
    ASSERT_TRUE(found.has_value());
    // The name ".mxf" has no extension, as a leading dot belongs to the stem.
    // ".ovik-undo-Ab1-clip.mxf" stays because Ab1 is shorter than the six characters of Ab12Cd,
    // and the form ending in .MXF stays too.
    EXPECT_THAT(relative(*found, dir.path()), ElementsAre(".ovik-undo-Ab1-clip.mxf", ".ovik-undo-Ab12Cd.MXF", "A.MXF",
                                                          "b.mxf", "clips.mxf/inner.mxf", "sub/c.Mxf"));
}

TEST(FindMxfFiles, SortsComponentByComponent) {
    ScratchFolder dir;
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "a-b");
    write_file(dir / "a" / "x.mxf", "x");
    write_file(dir / "a-b" / "y.mxf", "y");
    const auto found = find_mxf_files(dir.path());
    ASSERT_TRUE(found.has_value());
    // As plain strings "a-b/y.mxf" would come first, since '-' (0x2D) is below '/' (0x2F). By
    // components, "a" sorts before "a-b".
    EXPECT_THAT(relative(*found, dir.path()), ElementsAre("a/x.mxf", "a-b/y.mxf"));
}

TEST(FindMxfFiles, MissingFolderGivesAnEmptyList) {
    ScratchFolder dir;
    const auto found = find_mxf_files(dir / "does-not-exist");
    // A missing folder counts as success with nothing found, not as an error.
    ASSERT_TRUE(found.has_value());
    EXPECT_THAT(*found, IsEmpty());
}

TEST(FindMxfFiles, FollowsLinksAndPassesOverLoopsAndBrokenLinks) {
    ScratchFolder outside;
    write_file(outside / "far.mxf", "x");
    ScratchFolder dir;
    fs::create_directories(dir / "card");
    write_file(dir / "card" / "near.mxf", "x");
    // Points back at the searched folder, so following it without a check would find card/near.mxf
    // again and again at greater depth.
    fs::create_directory_symlink(dir.path(), dir / "card" / "loop");
    fs::create_directory_symlink(outside.path(), dir / "elsewhere");
    fs::create_symlink(dir / "gone.mxf", dir / "broken.mxf");
    fs::create_symlink(outside / "far.mxf", dir / "linked.mxf");
    const auto found = find_mxf_files(dir.path());
    ASSERT_TRUE(found.has_value());
    // The same outside file is listed twice, once through each link. The paths are those of the
    // links and not of their targets, so they still begin with the searched folder.
    EXPECT_THAT(relative(*found, dir.path()), ElementsAre("card/near.mxf", "elsewhere/far.mxf", "linked.mxf"));
}

}  // namespace
}  // namespace ovik
