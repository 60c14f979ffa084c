/*
 * Builds small trees of real files and links in scratch folders, walks them and compares what the
 * visitors received. Most tests go through walk_relative(), which turns entries and errors into
 * short strings relative to the start folder, so that order, kind and path are checked in one
 * comparison. The expected lists are in visiting order, and real folders therefore stand before
 * the contents of linked ones.
 */
#include "dir_walker/walker.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "test_support/scratch_folder.hpp"

namespace dir_walker {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using ovik::testing::ScratchFolder;

void touch(const fs::path& path) { std::ofstream(path) << "x"; }

struct Walked {
    std::vector<std::string> entries;  // relative paths, "/" for the root, a trailing "/" on folders
    std::vector<std::string> errors;   // "kind:relative path"
};

// Paths are made relative by text alone, without resolving links, so an entry keeps the route by
// which the walk reached it.
Walked walk_relative(const fs::path& root) {
    Walked walked;
    auto relative = [&](const fs::path& p) {
        const std::string text = p.lexically_relative(root).generic_string();
        // The start folder relative to itself is "."; as an empty text it becomes "/" once the
        // folder mark is added.
        return text == "." ? std::string() : text;
    };
    walk(
        root,
        [&](const Entry& e) {
            std::string text = relative(e.path);
            if (e.is_directory) text += "/";
            // The link mark comes last: "one.mxf@" is a link to a file, "linked/@" a link to a
            // folder.
            if (e.is_symlink) text += "@";
            walked.entries.push_back(text);
        },
        [&](const WalkError& e) {
            const char* kind = e.kind == ErrorKind::Loop            ? "loop"
                               : e.kind == ErrorKind::BrokenLink    ? "broken"
                               : e.kind == ErrorKind::AlreadyWalked ? "walked"
                                                                    : "unreadable";
            walked.errors.push_back(std::string(kind) + ":" + relative(e.path));
        });
    return walked;
}

TEST(Walker, VisitsRootFirstThenEachFolderInNameOrder) {
    ScratchFolder dir;
    fs::create_directories(dir.path() / "b" / "c");
    touch(dir.path() / "z.mxf");
    touch(dir.path() / "a.mxf");
    touch(dir.path() / "b" / "c" / "deep.mxf");
    const Walked walked = walk_relative(dir.path());
    // "b/c/deep.mxf" stands before "z.mxf" because a folder's contents follow it at once, ahead of
    // its later siblings.
    EXPECT_THAT(walked.entries, ElementsAre("/", "a.mxf", "b/", "b/c/", "b/c/deep.mxf", "z.mxf"));
    EXPECT_THAT(walked.errors, IsEmpty());
}

TEST(Walker, LinkToAncestorIsReportedAsLoopAndNotEntered) {
    ScratchFolder dir;
    fs::create_directories(dir.path() / "sub");
    touch(dir.path() / "sub" / "clip.mxf");
    fs::create_directory_symlink(dir.path(), dir.path() / "sub" / "up");
    // A relative target is resolved from the folder that holds the link, so ".." in "sub" leads to
    // the start folder, just as the absolute link does.
    fs::create_directory_symlink("..", dir.path() / "sub" / "parent");
    const Walked walked = walk_relative(dir.path());
    EXPECT_THAT(walked.entries, ElementsAre("/", "sub/", "sub/clip.mxf"));
    // "parent" sorts before "up". Both are reported while "sub" is being read, without being
    // queued, as the start folder is still on the stack.
    EXPECT_THAT(walked.errors, ElementsAre("loop:sub/parent", "loop:sub/up"));
}

TEST(Walker, BrokenAndSelfReferencingLinksAreReportedPerEntry) {
    ScratchFolder dir;
    touch(dir.path() / "a.mxf");
    fs::create_symlink(dir.path() / "missing.mxf", dir.path() / "broken.mxf");
    fs::create_symlink(dir.path() / "self", dir.path() / "self");
    touch(dir.path() / "z.mxf");
    const Walked walked = walk_relative(dir.path());
    EXPECT_THAT(walked.entries, ElementsAre("/", "a.mxf", "z.mxf"));
    // A link to itself counts as broken, not as a loop: stat fails on it, so there is no folder to
    // compare with the ancestors.
    EXPECT_THAT(walked.errors, ElementsAre("broken:broken.mxf", "broken:self"));
}

TEST(Walker, FollowsLinksToFoldersAndFilesOutsideTheRoot) {
    ScratchFolder outside;
    fs::create_directories(outside.path() / "card");
    touch(outside.path() / "card" / "x.mxf");
    touch(outside.path() / "single.mxf");
    ScratchFolder dir;
    fs::create_directory_symlink(outside.path() / "card", dir.path() / "linked");
    fs::create_symlink(outside.path() / "single.mxf", dir.path() / "one.mxf");
    // "linked" sorts before "one.mxf" but is queued, while the link to a file is visited in its
    // turn.
    const Walked walked = walk_relative(dir.path());
    // Links to folders are entered after the real folders.
    EXPECT_THAT(walked.entries, ElementsAre("/", "one.mxf@", "linked/@", "linked/x.mxf"));
    EXPECT_THAT(walked.errors, IsEmpty());
}

TEST(Walker, SameFolderReachedTwiceIsWalkedOnceUnderItsOwnPath) {
    ScratchFolder dir;
    fs::create_directories(dir.path() / "real");
    touch(dir.path() / "real" / "x.mxf");
    // "alias" sorts first, yet the folder is listed where it really is.
    fs::create_directory_symlink(dir.path() / "real", dir.path() / "alias");
    const Walked walked = walk_relative(dir.path());
    EXPECT_THAT(walked.entries, ElementsAre("/", "real/", "real/x.mxf"));
    // "alias" is met before "real" has been walked, so it is queued; when its turn comes, the
    // folder is known and only the error remains.
    EXPECT_THAT(walked.errors, ElementsAre("walked:alias"));
}

// Links that fan out would otherwise make the walk exponential: 21 folders, each with two links to
// the next, are 2^20 routes to the last one.
TEST(Walker, FoldersLinkedManyTimesOverAreWalkedOnce) {
    ScratchFolder dir;
    constexpr int folders = 21;
    for (int i = 0; i < folders; ++i) {
        const fs::path folder = dir.path() / ("d" + std::to_string(i));
        fs::create_directories(folder);
        touch(folder / "clip.mxf");
        if (i + 1 < folders) {
            const fs::path next = dir.path() / ("d" + std::to_string(i + 1));
            fs::create_directory_symlink(next, folder / "left");
            fs::create_directory_symlink(next, folder / "right");
        }
    }
    std::vector<std::string> files;
    // The links skipped on the way would be reported as errors; an empty error visitor drops them.
    walk(
        dir.path(),
        [&](const Entry& e) {
            if (e.is_regular_file) files.push_back(e.path.lexically_relative(dir.path()).generic_string());
        },
        nullptr);
    std::sort(files.begin(), files.end());
    // Exactly one clip for each folder, under the folder's own path and not through "left" or
    // "right".
    std::vector<std::string> expected;
    for (int i = 0; i < folders; ++i) expected.push_back("d" + std::to_string(i) + "/clip.mxf");
    // Byte order differs from the counting order of the loop: "d10/clip.mxf" comes before
    // "d2/clip.mxf".
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
}

TEST(Walker, FolderReachedThroughTwoLinksIsWalkedOnceUnderTheFirst) {
    ScratchFolder outside;
    fs::create_directories(outside.path() / "card" / "inner");
    touch(outside.path() / "card" / "inner" / "x.mxf");
    ScratchFolder dir;
    fs::create_directories(dir.path() / "b");
    fs::create_directory_symlink(outside.path() / "card", dir.path() / "a");
    fs::create_directory_symlink(outside.path() / "card" / "inner", dir.path() / "b" / "deep");
    const Walked walked = walk_relative(dir.path());
    // "a" is queued first, then "b/deep" while "b" is walked. Entering "a" also walks "inner", so
    // "b/deep" finds its folder already done.
    EXPECT_THAT(walked.entries, ElementsAre("/", "b/", "a/@", "a/inner/", "a/inner/x.mxf"));
    EXPECT_THAT(walked.errors, ElementsAre("walked:b/deep"));
}

TEST(Walker, RootThatIsMissingOrALinkToAFolder) {
    ScratchFolder dir;
    const Walked missing = walk_relative(dir.path() / "nope");
    EXPECT_THAT(missing.entries, IsEmpty());
    // One error and no entry: the walk ends when the start folder itself cannot be examined.
    ASSERT_EQ(missing.errors.size(), 1u);

    fs::create_directories(dir.path() / "real");
    touch(dir.path() / "real" / "x.mxf");
    fs::create_directory_symlink(dir.path() / "real", dir.path() / "link");
    const Walked via_link = walk_relative(dir.path() / "link");
    // A link given as the start is entered at once instead of being queued, and the paths below it
    // keep the link's name, so "x.mxf" is relative to "link".
    EXPECT_THAT(via_link.entries, ElementsAre("/@", "x.mxf"));
}

TEST(Walker, RootThatIsAFileIsVisitedAlone) {
    ScratchFolder dir;
    touch(dir.path() / "a.mxf");
    int visited = 0;
    // Anything but a regular file adds 100, so a wrong kind of entry cannot pass for the single
    // expected visit.
    walk(dir.path() / "a.mxf", [&](const Entry& e) { visited += e.is_regular_file ? 1 : 100; }, nullptr);
    EXPECT_EQ(visited, 1);
}

}  // namespace
}  // namespace dir_walker
