#include "pipeline/perform_run.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "pipeline/partial_copies.hpp"
#include "rollback/history_files.hpp"
#include "rollback/run_entries.hpp"
#include "rollback/undo.hpp"
#include "test_support/files.hpp"
#include "test_support/mxf_records.hpp"
#include "test_support/scratch_folder.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::exists_no_follow;
using testing::names_in;
using testing::read_file;
using testing::rename_op;
using testing::ScratchFolder;
using testing::write_file;

// The statuses that the history file on disk holds for the folder's last run.
std::vector<RollbackStatus> statuses_on_disk(const fs::path& folder) {
    std::vector<RollbackStatus> statuses;
    auto history = load_history(folder);
    if (!history || history->runs.empty()) return statuses;
    for (const RollbackEntry& entry : history->runs.back().entries) statuses.push_back(entry.status);
    return statuses;
}

std::size_t count_of(const std::vector<RollbackStatus>& statuses, RollbackStatus status) {
    return static_cast<std::size_t>(std::count(statuses.begin(), statuses.end(), status));
}

TEST(PerformRun, MarksReachTheHistoryFileWhileTheRunGoes) {
    struct Case {
        const char* why;
        int files;
        CheckpointPolicy policy;
        std::uint64_t looked_at;  // after this many files, the disk is read
        std::size_t done_on_disk;
        bool at_least;  // a slow machine may also reach the one-second checkpoint first
    };
    const Case cases[] = {
        {"every 256 files by default", 300, CheckpointPolicy{}, 290, 256, true},
        {"every 10 files: 25 done shows the first 20", 35, {10, std::chrono::hours(1)}, 25, 20, false},
        {"the thirtieth mark is on disk by the thirty-first file", 35, {10, std::chrono::hours(1)}, 31, 30, false},
        {"time alone: no wait saves after every file, the file being reported not yet", 12,
         {1000, std::chrono::milliseconds(0)}, 7, 6, false},
    };
    for (const Case& c : cases) {
        ScratchFolder dir;
        std::vector<RenameOp> plan;
        for (int i = 0; i < c.files; ++i) {
            const std::string name = "clip" + std::to_string(i);
            write_file(dir / (name + ".mxf"), name);
            plan.push_back(rename_op(dir / (name + ".mxf"), dir / (name + "_V01.mxf")));
        }
        std::vector<RollbackStatus> seen;
        const auto performed = testing::perform_run_in(
            dir.path(), plan, RunOperation::Move,
            [&](std::uint64_t done, std::uint64_t) {
                if (done == c.looked_at) seen = statuses_on_disk(dir.path());
            },
            c.policy);
        ASSERT_TRUE(performed.has_value()) << c.why;
        ASSERT_EQ(seen.size(), static_cast<std::size_t>(c.files)) << c.why;
        const std::size_t done = count_of(seen, RollbackStatus::Done);
        if (c.at_least) {
            EXPECT_GE(done, c.done_on_disk) << c.why;
        } else {
            EXPECT_EQ(done, c.done_on_disk) << c.why;
        }
        // Marks reach the disk in plan order, and never ahead of their files.
        EXPECT_TRUE(std::all_of(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(done),
                                [](RollbackStatus s) { return s == RollbackStatus::Done; }))
            << c.why;
        EXPECT_LE(done, static_cast<std::size_t>(c.looked_at)) << c.why;
        // The end is saved as before: every entry Done.
        EXPECT_EQ(count_of(statuses_on_disk(dir.path()), RollbackStatus::Done), static_cast<std::size_t>(c.files))
            << c.why;
    }
}

TEST(PerformRun, AFinalSaveThatFailsKeepsTheMarksOfTheLastCheckpoint) {
    ScratchFolder dir;
    const fs::path run_folder = dir / "run";
    fs::create_directories(run_folder);
    fs::create_directories(dir / "moved");
    fs::create_directories(dir / "blocker" / "inside");
    std::vector<RenameOp> plan;
    for (const char* name : {"a", "b", "c"}) {
        write_file(run_folder / (std::string(name) + ".mxf"), name);
        plan.push_back(rename_op(run_folder / (std::string(name) + ".mxf"), run_folder / (std::string(name) + "_V01.mxf")));
    }
    // The last two operations take the history file away and put a folder in its place, so the
    // final save cannot be written; the checkpoint after the first three went with the file.
    plan.push_back(rename_op(run_folder / "rollback.ovik", dir / "moved" / "rollback.ovik"));
    plan.push_back(rename_op(dir / "blocker", run_folder / "rollback.ovik"));
    const auto performed = testing::perform_run_in(run_folder, plan, RunOperation::Move, {}, {3, std::chrono::hours(1)});
    ASSERT_TRUE(performed.has_value());
    ASSERT_FALSE(performed->problems.empty());
    EXPECT_EQ(performed->problems[0].rfind("IO error: ", 0), 0U) << performed->problems[0];
    EXPECT_EQ(performed->succeeded.size(), 5U);
    // The history file that was moved says where each file it had marked is.
    EXPECT_THAT(statuses_on_disk(dir / "moved"),
                ElementsAre(RollbackStatus::Done, RollbackStatus::Done, RollbackStatus::Done, RollbackStatus::Planned,
                            RollbackStatus::Planned));
}

TEST(PerformRun, ARunRemovesOnlyAbandonedPartialCopiesFromItsTargetFolders) {
    ScratchFolder dir;
    const fs::path dest = dir / "dest";
    fs::create_directories(dest);
    write_file(dir / "a.mxf", "a");
    // Left by copies that died: removed.
    write_file(dest / ".ovik-partial-Ab3xZ9.tmp", "cut off");
    write_file(dest / ".ovik-partial-000000.tmp", "cut off");
    // Not ours, or not a leftover: kept.
    const std::vector<std::string> kept = {
        ".ovik-partial-Ab3xZ.tmp",     // one letter short
        ".ovik-partial-Ab3xZ99.tmp",   // one letter long
        "ovik-partial-Ab3xZ9.tmp",     // no leading dot
        ".ovik-partial-Ab3xZ9.tmp2",   // another ending
        ".ovik-partial-Ab3-Z9.tmp",    // not a letter or digit
        ".OVIK-partial-Ab3xZ9.tmp",    // case counts
        ".ovik-partial-Ab3xZ9.mxf",    // a media name
        ".ovik-partial-inUse0.tmp",    // a copy still writing it holds its lock
        ".ovik-partial-Folder.tmp",    // a folder
        ".ovik-partial-Linked.tmp",    // a link, and the file it points to
        "linked-to.mxf",
        ".ovik-partial-HardLn.tmp",    // another name of a clip of the user's, and the clip
        "clip.mxf",
        ".ovik-partial-Theirs.tmp",    // another user's
    };
    for (const std::string& name : kept) {
        if (name == ".ovik-partial-HardLn.tmp") {
            write_file(dest / "clip.mxf", "keep");
            fs::create_hard_link(dest / "clip.mxf", dest / name);
        } else if (name == "clip.mxf") {
            continue;
        } else if (name == ".ovik-partial-Theirs.tmp") {
            write_file(dest / name, "keep");
            ASSERT_EQ(::chown((dest / name).c_str(), ::geteuid() + 1, ::getegid()), 0);
        } else if (name == ".ovik-partial-Folder.tmp") {
            fs::create_directory(dest / name);
        } else if (name == ".ovik-partial-Linked.tmp") {
            fs::create_symlink(dest / "linked-to.mxf", dest / name);
        } else {
            write_file(dest / name, "keep");
        }
    }
    const int writer = ::open((dest / ".ovik-partial-inUse0.tmp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    // A folder that the run does not write into keeps its leftovers.
    write_file(dir / ".ovik-partial-Other0.tmp", "elsewhere");

    const auto performed = testing::perform_run_in(dest, {rename_op(dir / "a.mxf", dest / "A_V01.mxf")}, RunOperation::Copy);
    ::close(writer);
    ASSERT_TRUE(performed.has_value());
    EXPECT_THAT(performed->problems, IsEmpty());
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), {"A_V01.mxf", "rollback.ovik", ".rollback.ovik.lock"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(dest), expected);
    EXPECT_EQ(read_file(dest / "linked-to.mxf"), "keep");
    EXPECT_TRUE(exists_no_follow(dir / ".ovik-partial-Other0.tmp"));
}

TEST(PerformRun, AHistoryWriteCutOffEarlierIsClearedAndOnlyThatName) {
    ScratchFolder dir;
    write_file(dir / "a.mxf", "a");
    write_file(dir / ".rollback.ovik.tmp-x1Y2z3", "{\"runs\": [");  // a save cut off by a kill
    write_file(dir / ".rollback.ovik.tmp-x1Y2z", "not ours");
    write_file(dir / "rollback.ovik.tmp-x1Y2z3", "not ours");
    // Our name on a file that is no leftover of ours: another name of a clip, another user's file.
    write_file(dir / "clip.mxf", "the user's");
    fs::create_hard_link(dir / "clip.mxf", dir / ".rollback.ovik.tmp-HardLn");
    write_file(dir / ".rollback.ovik.tmp-Theirs", "not ours");
    ASSERT_EQ(::chown((dir / ".rollback.ovik.tmp-Theirs").c_str(), ::geteuid() + 1, ::getegid()), 0);
    ASSERT_TRUE(testing::perform_run_in(dir.path(), {rename_op(dir / "a.mxf", dir / "A_V01.mxf")}, RunOperation::Move).has_value());
    EXPECT_THAT(names_in(dir.path()), ElementsAre(".rollback.ovik.lock", ".rollback.ovik.tmp-HardLn",
                                                  ".rollback.ovik.tmp-Theirs", ".rollback.ovik.tmp-x1Y2z", "A_V01.mxf",
                                                  "clip.mxf", "rollback.ovik", "rollback.ovik.tmp-x1Y2z3"));
}

TEST(PerformRun, ACopyIsNamedOnlyWhenWholeAndLeavesNoPartialFile) {
    ScratchFolder dir;
    fs::create_directories(dir / "dest");
    const std::string content(3 * 1024 * 1024 + 5, 'm');
    write_file(dir / "a.mxf", content);
    write_file(dir / "dest" / "B_V01.mxf", "taken");
    const auto performed = testing::perform_run_in(
        dir / "dest", {rename_op(dir / "a.mxf", dir / "dest" / "A_V01.mxf"), rename_op(dir / "a.mxf", dir / "dest" / "B_V01.mxf")},
        RunOperation::Copy);
    ASSERT_TRUE(performed.has_value());
    EXPECT_EQ(read_file(dir / "dest" / "A_V01.mxf"), content);
    EXPECT_EQ(read_file(dir / "dest" / "B_V01.mxf"), "taken");
    ASSERT_EQ(performed->failed.size(), 1U);
    EXPECT_THAT(names_in(dir / "dest"), ElementsAre(".rollback.ovik.lock", "A_V01.mxf", "B_V01.mxf", "rollback.ovik"));
}

TEST(PerformRun, ALinkedMediaFileIsMovedAsTheLinkAndCopiedAsItsBytesUnderTheRecordedPaths) {
    ScratchFolder dir;
    fs::create_directories(dir / "media");
    fs::create_directories(dir / "dest");
    write_file(dir / "media" / "real.mxf", "essence");
    fs::create_symlink("media/real.mxf", dir / "link.mxf");
    fs::create_symlink("media/real.mxf", dir / "moved-link.mxf");

    const auto copied = testing::perform_run_in(dir / "dest", {rename_op(dir / "link.mxf", dir / "dest" / "Copy_V01.mxf")}, RunOperation::Copy);
    ASSERT_TRUE(copied.has_value());
    EXPECT_THAT(copied->problems, IsEmpty());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "dest" / "Copy_V01.mxf")));
    EXPECT_EQ(read_file(dir / "dest" / "Copy_V01.mxf"), "essence");
    EXPECT_TRUE(fs::is_symlink(dir / "link.mxf"));

    const auto moved = testing::perform_run_in(dir.path(), {rename_op(dir / "moved-link.mxf", dir / "Moved_V01.mxf")}, RunOperation::Move);
    ASSERT_TRUE(moved.has_value());
    EXPECT_THAT(moved->problems, IsEmpty());
    EXPECT_TRUE(fs::is_symlink(dir / "Moved_V01.mxf"));
    EXPECT_EQ(fs::read_symlink(dir / "Moved_V01.mxf"), "media/real.mxf");
    EXPECT_EQ(read_file(dir / "media" / "real.mxf"), "essence");

    // The history holds the paths that the run worked on: the link's, never the file it points to.
    for (const auto& [folder, source, target] :
         {std::tuple{dir / "dest", dir / "link.mxf", dir / "dest" / "Copy_V01.mxf"},
          std::tuple{dir.path(), dir / "moved-link.mxf", dir / "Moved_V01.mxf"}}) {
        const auto history = load_history(folder);
        ASSERT_TRUE(history.has_value());
        ASSERT_EQ(history->runs.size(), 1U);
        ASSERT_EQ(history->runs[0].entries.size(), 1U);
        EXPECT_EQ(history->runs[0].entries[0].original_path, source);
        EXPECT_EQ(history->runs[0].entries[0].new_path, target);
        EXPECT_EQ(history->runs[0].entries[0].status, RollbackStatus::Done);
    }
    // And the undo finds the link where the history says it went, and puts it back as a link.
    const auto undone = rollback_run(dir.path(), 0);
    ASSERT_TRUE(undone.has_value());
    ASSERT_EQ(undone->size(), 1U);
    EXPECT_FALSE(undone->at(0).error.has_value()) << *undone->at(0).error;
    EXPECT_TRUE(fs::is_symlink(dir / "moved-link.mxf"));
    EXPECT_EQ(read_file(dir / "media" / "real.mxf"), "essence");
}

TEST(PerformRun, AnUnknownOperationWritesNothing) {
    ScratchFolder dir;
    write_file(dir / "a.mxf", "a");
    const auto performed = testing::perform_run_in(dir.path(), {rename_op(dir / "a.mxf", dir / "b.mxf")}, run_operation_from_text("rename"));
    ASSERT_FALSE(performed.has_value());
    EXPECT_EQ(performed.error().text(), "Invalid naming pattern: Invalid operation: rename (expected copy or move)");
    EXPECT_THAT(names_in(dir.path()), ElementsAre("a.mxf"));
}

// Adding the same folder again can never help: the message says to use a folder with a shorter
// path, and shows only the start of this one.
TEST(PerformRun, AFolderWhosePathIsLongerThanTheSystemAllowsIsRefusedSayingToUseAShorterOne) {
    ScratchFolder dir;
    fs::path too_long = dir.path();
    while (too_long.native().size() <= 4200) too_long /= std::string(200, 'f');
    write_file(dir / "a.mxf", "a");
    const std::string expected = "IO error: " + too_long.native().substr(0, 200) +
                                 "... cannot be opened (File name too long): its path is longer than the system "
                                 "allows; choose or make a folder with a shorter path and use that one";
    struct Case {
        const char* why;
        fs::path run_folder;
        fs::path source;
    };
    const Case cases[] = {
        {"the run folder", too_long, dir / "a.mxf"},
        {"a folder the files come from", dir.path(), too_long / "a.mxf"},
    };
    for (const Case& c : cases) {
        const auto performed =
            testing::perform_run_in(c.run_folder, {rename_op(c.source, dir / "A_V01.mxf")}, RunOperation::Move);
        ASSERT_FALSE(performed.has_value()) << c.why;
        EXPECT_EQ(performed.error().text(), expected) << c.why;
    }
    EXPECT_THAT(names_in(dir.path()), ElementsAre("a.mxf"));
}

// A name that is not text cannot go into the history, and the run is recorded before any file
// moves: it is refused whole, naming the path whose folder or file the user must rename.
TEST(PerformRun, ASourceFolderNamedWithBytesThatAreNotTextIsRefusedBeforeAnyFileMovesAndNamed) {
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    for (const bool in_place : {true, false}) {
        SCOPED_TRACE(in_place ? "in place" : "into a destination");
        ScratchFolder dir;
        const fs::path source = dir / "Day\xff 1";
        const fs::path dest = dir / "dest";
        fs::create_directories(source);
        fs::create_directories(dest);
        write_file(source / "a.mxf", "a");
        write_file(source / "b.mxf", "b");
        const fs::path run_folder = in_place ? source : dest;
        const std::vector<RenameOp> plan = {rename_op(source / "a.mxf", run_folder / "A_V01.mxf"),
                                            rename_op(source / "b.mxf", run_folder / "B_V01.mxf")};
        const auto performed = testing::perform_run_in(run_folder, plan, RunOperation::Move);
        ASSERT_FALSE(performed.has_value());
        EXPECT_EQ(performed.error().kind(), CoreError::Kind::Json);
        EXPECT_EQ(performed.error().text(),
                  "JSON parsing error: " + dir.path().string() + "/Day" + r +
                      " 1/a.mxf cannot be recorded in the rollback history (path contains invalid UTF-8 characters): "
                      "rename the folder or file so that its name is valid text, then process again");
        // Only the lock file is new, in the run folder.
        std::vector<std::string> in_source = {"a.mxf", "b.mxf"};
        std::vector<std::string> in_dest;
        auto& in_run_folder = in_place ? in_source : in_dest;
        in_run_folder.insert(in_run_folder.begin(), ".rollback.ovik.lock");
        EXPECT_EQ(names_in(source), in_source);
        EXPECT_EQ(names_in(dest), in_dest);
    }
}

// A move renames each file where it lies, so into another file system every file fails; each says
// what to do instead, after the system's own text.
TEST(PerformRun, AMoveToAnotherFileSystemFailsEveryFileSayingToCopyInstead) {
    if (!fs::is_directory("/dev/shm")) GTEST_FAIL() << "this test needs /dev/shm as a second file system";
    ScratchFolder dir;
    ScratchFolder other("/dev/shm");
    write_file(dir / "a.mxf", "a");
    write_file(dir / "b.mxf", "b");
    const auto performed = testing::perform_run_in(
        other.path(), {rename_op(dir / "a.mxf", other / "A_V01.mxf"), rename_op(dir / "b.mxf", other / "B_V01.mxf")},
        RunOperation::Move);
    ASSERT_TRUE(performed.has_value());
    EXPECT_THAT(performed->succeeded, IsEmpty());
    ASSERT_EQ(performed->failed.size(), 2U);
    for (const auto& [source, text] : performed->failed) {
        EXPECT_EQ(text, "Invalid cross-device link: a move stays on one file system (disk or partition); choose Copy "
                        "to put the media on another disk")
            << source;
    }
    EXPECT_THAT(names_in(dir.path()), ElementsAre("a.mxf", "b.mxf"));
}

}  // namespace
}  // namespace ovik
