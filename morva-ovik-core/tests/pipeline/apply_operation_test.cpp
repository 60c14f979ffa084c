/*
 * Runs copies and moves on real files and checks what they leave on disk, on success as well as on
 * failure. Tests that touch files work in a ScratchFolder, call apply_operation and then look at
 * source and target, because the returned result alone says nothing about either. Error texts are
 * compared with the platform's own wording through message_of, and a move between file systems
 * with operation_failure_text. The last test changes a limit and a signal handler of the whole
 * process, so it has to restore both before its assertions.
 */
#include "pipeline/apply_operation.hpp"

#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

#include "test_support/files.hpp"
#include "test_support/scratch_folder.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;
using testing::exists_no_follow;
using testing::read_file;
using testing::ScratchFolder;
using testing::write_file;

// Asks the library for the wording, so the expectations hold whatever text the platform uses.
std::string message_of(std::errc error) { return std::make_error_code(error).message(); }

TEST(ApplyOperation, CopyKeepsTheSourceAndMoveTakesIt) {
    ScratchFolder dir;
    fs::create_directories(dir / "dest");
    // The 17 extra bytes keep the size from being a multiple of a usual block size, so a copy made
    // in blocks must also get its short last piece right.
    const std::string content(3 * 1024 * 1024 + 17, 'q');
    write_file(dir / "a.mxf", content);

    ASSERT_TRUE(apply_operation(dir / "a.mxf", dir / "dest" / "A_V01.mxf", RunOperation::Copy));
    EXPECT_EQ(read_file(dir / "a.mxf"), content);
    EXPECT_EQ(read_file(dir / "dest" / "A_V01.mxf"), content);

    // Depends on the copy above having left the source in place.
    ASSERT_TRUE(apply_operation(dir / "a.mxf", dir / "B_V01.mxf", RunOperation::Move));
    EXPECT_FALSE(exists_no_follow(dir / "a.mxf"));
    EXPECT_EQ(read_file(dir / "B_V01.mxf"), content);
}

TEST(ApplyOperation, OnlyTheLowerCaseWordsAreOperations) {
    ScratchFolder dir;
    write_file(dir / "a.mxf", "x");
    for (const char* text : {"Copy", "MOVE", "rename", ""}) {
        // An unknown word is not refused while it is converted; it travels on to apply_operation,
        // which repeats it unchanged in the error. The empty word gives "Invalid operation: " with
        // nothing after it.
        const auto result = apply_operation(dir / "a.mxf", dir / "b.mxf", run_operation_from_text(text));
        ASSERT_FALSE(result) << text;
        EXPECT_EQ(result.error().text, std::string("Invalid operation: ") + text);
    }
    EXPECT_FALSE(exists_no_follow(dir / "b.mxf"));
}

TEST(ApplyOperation, NeverReplacesAnExistingTarget) {
    ScratchFolder dir;
    for (const RunOperation operation : {RunOperation::Copy, RunOperation::Move}) {
        write_file(dir / "a.mxf", "source");
        write_file(dir / "taken.mxf", "keep me");
        // A link to a missing file still occupies its name. A check that follows links would call
        // the name free, and writing through it would create nowhere.mxf, which is looked for
        // below.
        fs::create_symlink(dir / "nowhere.mxf", dir / "dangling.mxf");
        for (const char* target : {"taken.mxf", "dangling.mxf"}) {
            const auto result = apply_operation(dir / "a.mxf", dir / target, operation);
            ASSERT_FALSE(result) << choice_text(operation) << " " << target;
            EXPECT_EQ(result.error().text, message_of(std::errc::file_exists));
        }
        EXPECT_EQ(read_file(dir / "taken.mxf"), "keep me");
        EXPECT_EQ(read_file(dir / "a.mxf"), "source");
        EXPECT_FALSE(exists_no_follow(dir / "nowhere.mxf"));
        // The link must go before the next round, since create_symlink throws when the name
        // exists.
        fs::remove(dir / "dangling.mxf");
    }
}

TEST(ApplyOperation, SamePathIsDoneWithoutTouchingTheFile) {
    ScratchFolder dir;
    write_file(dir / "a.mxf", "x");
    // The time is compared as well as the content, because rewriting the file with the same bytes
    // would leave the content equal.
    const auto before = fs::last_write_time(dir / "a.mxf");
    for (const RunOperation operation : {RunOperation::Copy, RunOperation::Move}) {
        EXPECT_TRUE(apply_operation(dir / "a.mxf", dir / "a.mxf", operation)) << choice_text(operation);
        // The doubled slash makes a different string for the same path, so comparing the raw text
        // would not be enough.
        EXPECT_TRUE(apply_operation(dir / "a.mxf", dir.path().string() + "//a.mxf", operation)) << choice_text(operation);
    }
    EXPECT_EQ(read_file(dir / "a.mxf"), "x");
    EXPECT_EQ(fs::last_write_time(dir / "a.mxf"), before);
}

TEST(ApplyOperation, FailuresCarryThePlatformsMessage) {
    ScratchFolder dir;
    for (const RunOperation operation : {RunOperation::Copy, RunOperation::Move}) {
        const auto missing = apply_operation(dir / "gone.mxf", dir / "b.mxf", operation);
        ASSERT_FALSE(missing);
        EXPECT_EQ(missing.error().text, message_of(std::errc::no_such_file_or_directory));
        write_file(dir / "a.mxf", "x");
        // A missing target folder is not created on the way; it gives the same message as a
        // missing source.
        const auto no_folder = apply_operation(dir / "a.mxf", dir / "no" / "b.mxf", operation);
        ASSERT_FALSE(no_folder);
        EXPECT_EQ(no_folder.error().text, message_of(std::errc::no_such_file_or_directory));
    }
}

TEST(ApplyOperation, MoveToAnotherVolumeFailsAndLeavesTheSource) {
    if (!fs::is_directory("/dev/shm")) GTEST_FAIL() << "this test needs /dev/shm as a second volume";
    ScratchFolder dir;
    // Both folders must lie on different file systems, or the move would simply succeed.
    ScratchFolder other("/dev/shm");
    write_file(dir / "a.mxf", "x");
    // A rename cannot cross file systems and fails with EXDEV. The move reports that and does not
    // turn into a copy followed by a delete.
    const auto result = apply_operation(dir / "a.mxf", other / "a.mxf", RunOperation::Move);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text, operation_failure_text(EXDEV, RunOperation::Move));
    EXPECT_EQ(read_file(dir / "a.mxf"), "x");
    EXPECT_FALSE(exists_no_follow(other / "a.mxf"));
    // A copy crosses volumes.
    EXPECT_TRUE(apply_operation(dir / "a.mxf", other / "a.mxf", RunOperation::Copy));
    EXPECT_EQ(read_file(other / "a.mxf"), "x");
}

// Only a move to another file system is told what to do instead; the system's text stays first,
// where callers look for it.
TEST(ApplyOperation, OnlyAMoveToAnotherFileSystemIsToldToCopyInstead) {
    // Held here word for word, so a change of the wording in the code has to be made here too.
    const std::string hint =
        ": a move stays on one file system (disk or partition); choose Copy to put the media on another disk";
    struct Case {
        int error;
        RunOperation operation;
        std::string text;
        const char* why;
    };
    const Case cases[] = {
        {EXDEV, RunOperation::Move, message_of(std::errc::cross_device_link) + hint, "the move that cannot cross"},
        {EXDEV, RunOperation::Copy, message_of(std::errc::cross_device_link), "a copy crosses: Copy is no way out"},
        {EEXIST, RunOperation::Move, message_of(std::errc::file_exists), "another failure of a move"},
        {ENOSPC, RunOperation::Copy, message_of(std::errc::no_space_on_device), "another failure of a copy"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(operation_failure_text(c.error, c.operation), c.text) << c.why;
    }
}

TEST(ApplyOperation, CopyThatFailsPartWayRemovesThePartialFile) {
    ScratchFolder dir;
    write_file(dir / "big.mxf", std::string(256 * 1024, 'b'));
    // A file-size limit makes the copy fail after the target was created.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. Once ignored, the write that goes over the limit
    // returns EFBIG, which the copy can report.
    const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, because a process without privileges may raise it again up
    // to the hard one. At 64 KiB the copy of 256 KiB cannot finish; the source had to be written
    // before this.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Limit and handler are restored right after this call and before the assertions: a failed
    // ASSERT leaves the function at once, and later tests in the process would keep the small
    // limit.
    const auto result = apply_operation(dir / "big.mxf", dir / "copy.mxf", RunOperation::Copy);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, old_handler);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text, message_of(std::errc::file_too_large));
    EXPECT_FALSE(exists_no_follow(dir / "copy.mxf"));
    EXPECT_EQ(read_file(dir / "big.mxf").size(), 256u * 1024u);
}

}  // namespace
}  // namespace ovik
