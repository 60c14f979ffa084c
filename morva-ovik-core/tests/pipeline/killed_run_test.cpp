// Runs killed part-way. Each round starts a run of many small files in a child process and kills it
// with SIGKILL at a seeded random point, so the run gets no chance to tidy up; then it checks what
// a crash may leave: every file at its old or its new place and whole, no cut-off copy under a real
// name, a history that still loads and knows all but the last few files, and an undo that brings the
// moved files back.
//
// fork() in a test: the child only runs the core's run and leaves with _exit, touching nothing of
// the test framework; these tests start no threads of their own.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "pipeline/apply_operation.hpp"
#include "pipeline/partial_copies.hpp"
#include "pipeline/perform_run.hpp"
#include "rollback/history_files.hpp"
#include "rollback/undo.hpp"
#include "test_support/files.hpp"
#include "test_support/mxf_records.hpp"
#include "test_support/scratch_folder.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::exists_no_follow;
using testing::read_file;
using testing::rename_op;
using testing::ScratchFolder;
using testing::write_file;

// Rounds go on until this many were cut off: on a busy machine a run may end before its kill point
// comes, and such a round shows nothing, so it is not counted. A generous bound keeps a machine where
// no kill ever lands from running forever.
constexpr int move_count = 300, move_kills = 10;
// Each copy is flushed to disk before it is named, some milliseconds apiece on a busy disk.
constexpr int copy_count = 120, copy_kills = 6;
constexpr int rounds_per_kill = 8;
const CheckpointPolicy checkpoints{32, std::chrono::milliseconds(1000)};

// When to kill: once `files` of the plan's targets exist, and `jitter` later, so that the kill falls
// anywhere in the work of the next file (in a copy, in a checkpoint) however fast the disk is today.
struct KillPoint {
    std::size_t files;
    std::chrono::microseconds jitter;
};

KillPoint random_kill_point(std::mt19937& random, std::size_t plan_size) {
    std::uniform_int_distribution<std::size_t> files(0, plan_size - 1);
    std::uniform_int_distribution<int> jitter(0, 2000);
    const std::size_t at = files(random);
    return KillPoint{at, std::chrono::microseconds(jitter(random))};
}

std::size_t targets_present(const std::vector<RenameOp>& plan) {
    return static_cast<std::size_t>(
        std::count_if(plan.begin(), plan.end(), [](const RenameOp& o) { return exists_no_follow(o.target); }));
}

// Runs the plan in a child process and kills it at the kill point unless it ends first. True when
// killed before it ended.
bool run_in_child(const fs::path& run_folder, const std::vector<RenameOp>& plan, RunOperation operation,
                  KillPoint kill_point) {
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        const auto performed = testing::perform_run_in(run_folder, plan, operation, {}, checkpoints);
        ::_exit(performed ? 0 : 1);
    }
    int status = 0;
    while (targets_present(plan) < kill_point.files) {
        if (::waitpid(child, &status, WNOHANG) == child) return false;  // ended by itself
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    std::this_thread::sleep_for(kill_point.jitter);
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The entries of the folder's one run as the history file holds them; none when it was never written.
std::vector<RollbackEntry> entries_on_disk(const fs::path& folder) {
    auto history = load_history(folder);
    EXPECT_TRUE(history.has_value()) << history.error().text();
    if (!history || history->runs.empty()) return {};
    EXPECT_EQ(history->runs.size(), 1U);
    return history->runs.back().entries;
}

bool is_history_temporary(const std::string& name) { return name.starts_with(".rollback.ovik.tmp-"); }

TEST(KilledRun, AMoveKilledAnywhereLeavesEveryFileWholeAndUndoable) {
    std::mt19937 random(20261217);
    int killed = 0;
    for (int round = 1; killed < move_kills && round <= move_kills * rounds_per_kill; ++round) {
        ScratchFolder dir;
        std::vector<RenameOp> plan;
        for (int i = 0; i < move_count; ++i) {
            const std::string clip = "clip" + std::to_string(i);
            write_file(dir / (clip + ".mxf"), clip);
            plan.push_back(rename_op(dir / (clip + ".mxf"), dir / ("Show_" + std::to_string(i) + "_V01.mxf")));
        }
        if (run_in_child(dir.path(), plan, RunOperation::Move, random_kill_point(random, plan.size()))) ++killed;
        SCOPED_TRACE("round " + std::to_string(round));

        const std::vector<RollbackEntry> entries = entries_on_disk(dir.path());
        std::size_t moved_unmarked = 0;
        for (int i = 0; i < move_count; ++i) {
            const fs::path& before = plan[i].file.path;
            const fs::path& after = plan[i].target;
            const bool at_old = exists_no_follow(before), at_new = exists_no_follow(after);
            ASSERT_NE(at_old, at_new) << "clip" << i << " is in neither or both places";
            EXPECT_EQ(read_file(at_old ? before : after), "clip" + std::to_string(i));
            if (entries.empty()) {
                EXPECT_TRUE(at_old) << "clip" << i << " moved before its run was recorded";
                continue;
            }
            ASSERT_EQ(entries.size(), static_cast<std::size_t>(move_count));
            EXPECT_NE(entries[i].status, RollbackStatus::Failed);
            if (entries[i].status == RollbackStatus::Done) {
                EXPECT_TRUE(at_new) << "clip" << i << " marked ahead of its move";
            }
            if (entries[i].status == RollbackStatus::Planned && at_new) ++moved_unmarked;
        }
        // Only the marks since the last checkpoint may be lost.
        EXPECT_LE(moved_unmarked, checkpoints.files);

        // The undo brings every file back: those marked Done, and those moved after the last
        // checkpoint, which the history still shows Planned.
        const auto undone = rollback_run(dir.path(), 0);
        ASSERT_TRUE(undone.has_value()) << undone.error().text();
        for (int i = 0; i < move_count; ++i) {
            EXPECT_EQ(read_file(plan[i].file.path), "clip" + std::to_string(i)) << "clip" << i << " not brought back";
            EXPECT_FALSE(exists_no_follow(plan[i].target)) << "clip" << i;
        }
    }
    EXPECT_EQ(killed, move_kills) << "too few rounds were cut off to show anything";
}

TEST(KilledRun, ACopyKilledAnywhereNeverLeavesACutOffFileUnderARealName) {
    std::mt19937 random(42);
    ScratchFolder dir;
    fs::create_directories(dir / "src");
    std::vector<std::string> contents;
    for (int i = 0; i < copy_count; ++i) {
        // Sizes from 4 KiB to about 70 KiB, so that kills land inside copies too.
        std::string content(4096 + static_cast<std::size_t>(i * 7919 % 64) * 1024, static_cast<char>('a' + i % 26));
        content.replace(0, std::min(content.size(), std::to_string(i).size()), std::to_string(i));
        write_file(dir / "src" / ("clip" + std::to_string(i) + ".mxf"), content);
        contents.push_back(std::move(content));
    }
    int killed = 0;
    for (int round = 1; killed < copy_kills && round <= copy_kills * rounds_per_kill; ++round) {
        const fs::path dest = dir / ("dest" + std::to_string(round));
        fs::create_directories(dest);
        std::vector<RenameOp> plan;
        for (int i = 0; i < copy_count; ++i) {
            plan.push_back(rename_op(dir / "src" / ("clip" + std::to_string(i) + ".mxf"),
                              dest / ("Show_" + std::to_string(i) + "_V01.mxf")));
        }
        if (run_in_child(dest, plan, RunOperation::Copy, random_kill_point(random, plan.size()))) ++killed;
        SCOPED_TRACE("round " + std::to_string(round));

        for (const auto& entry : fs::directory_iterator(dest)) {
            const std::string name = entry.path().filename().string();
            if (name == "rollback.ovik" || name == ".rollback.ovik.lock" || is_history_temporary(name) ||
                is_partial_copy_name(name)) {
                continue;
            }
            const auto planned =
                std::find_if(plan.begin(), plan.end(), [&](const RenameOp& o) { return o.target == entry.path(); });
            ASSERT_NE(planned, plan.end()) << name << " is no file of the run";
            const std::size_t i = static_cast<std::size_t>(planned - plan.begin());
            const std::string copied = read_file(entry.path());
            EXPECT_EQ(copied.size(), contents[i].size()) << name << " is cut off";
            EXPECT_TRUE(copied == contents[i]) << name << " differs from its source";
        }
        const std::vector<RollbackEntry> entries = entries_on_disk(dest);
        if (!entries.empty()) {
            ASSERT_EQ(entries.size(), static_cast<std::size_t>(copy_count));
        }
        std::size_t copied_unmarked = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].status == RollbackStatus::Done) {
                EXPECT_TRUE(read_file(plan[i].target) == contents[i]) << plan[i].target << " marked ahead of its copy";
            }
            if (entries[i].status == RollbackStatus::Planned && exists_no_follow(plan[i].target)) ++copied_unmarked;
        }
        EXPECT_LE(copied_unmarked, checkpoints.files);

        // The next run into the folder clears what the killed one left half-written.
        ASSERT_TRUE(testing::perform_run_in(dest, {rename_op(dir / "src" / "clip0.mxf", dest / "Next_V01.mxf")}, RunOperation::Copy).has_value());
        for (const auto& entry : fs::directory_iterator(dest)) {
            const std::string name = entry.path().filename().string();
            EXPECT_FALSE(is_partial_copy_name(name) || is_history_temporary(name)) << name << " left behind";
        }
        fs::remove_all(dest);
    }
    for (int i = 0; i < copy_count; ++i) {
        EXPECT_TRUE(read_file(dir / "src" / ("clip" + std::to_string(i) + ".mxf")) == contents[i]) << "source " << i;
    }
    EXPECT_EQ(killed, copy_kills) << "too few rounds were cut off to show anything";
}

// One large copy killed while its bytes are being written: the target's name never holds a part.
TEST(KilledRun, ACopyKilledMidFileLeavesNothingUnderTheTargetsName) {
    ScratchFolder dir;
    const std::size_t size = std::size_t{96} * 1024 * 1024;
    write_file(dir / "big.mxf", std::string(size, 'b'));
    int cut = 0;
    for (int attempt = 0; attempt < 5 && cut == 0; ++attempt) {
        const fs::path dest = dir / ("dest" + std::to_string(attempt));
        fs::create_directories(dest);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const auto applied = apply_operation(dir / "big.mxf", dest / "Big_V01.mxf", RunOperation::Copy);
            ::_exit(applied ? 0 : 1);
        }
        // Kill as soon as some bytes have reached the folder, whatever their name.
        const auto give_up = Clock::now() + std::chrono::seconds(20);
        bool writing = false;
        while (!writing && Clock::now() < give_up) {
            for (const auto& entry : fs::directory_iterator(dest)) {
                struct stat info {};
                if (::lstat(entry.path().c_str(), &info) == 0 && info.st_size > 0 &&
                    static_cast<std::size_t>(info.st_size) < size) {
                    writing = true;
                }
            }
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!writing || !WIFSIGNALED(status)) continue;
        ++cut;
        if (exists_no_follow(dest / "Big_V01.mxf")) {
            EXPECT_EQ(read_file(dest / "Big_V01.mxf").size(), size) << "a cut-off copy under the target's name";
        }
        std::size_t partials = 0;
        for (const auto& entry : fs::directory_iterator(dest)) {
            partials += is_partial_copy_name(entry.path().filename().string()) ? 1 : 0;
        }
        EXPECT_LE(partials, 1U);
        // The next run into the folder removes it.
        write_file(dir / "small.mxf", "s");
        ASSERT_TRUE(testing::perform_run_in(dest, {rename_op(dir / "small.mxf", dest / "Small_V01.mxf")}, RunOperation::Copy).has_value());
        for (const auto& entry : fs::directory_iterator(dest)) {
            EXPECT_FALSE(is_partial_copy_name(entry.path().filename().string())) << entry.path();
        }
    }
    EXPECT_EQ(cut, 1) << "no copy was caught part-way";
}

}  // namespace
}  // namespace ovik
