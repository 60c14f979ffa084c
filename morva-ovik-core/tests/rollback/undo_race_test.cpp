// Undos raced by another process that changes the folder under them. Each round forks a child that
// swaps something in a loop (a folder for a link to another folder, or the checked copy with another
// clip) while the undo runs, then kills it and checks that nothing outside the folder changed and
// that no clip was lost.
//
// fork() in a test: the child only makes system calls and leaves by being killed, touching nothing
// of the test framework; these tests start no threads of their own.

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>  // renameat2
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "rollback/history_files.hpp"
#include "rollback/undo.hpp"
#include "test_support/files.hpp"
#include "test_support/scratch_folder.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;
using testing::exists_no_follow;
using testing::read_file;
using testing::ScratchFolder;
using testing::write_file;

// Runs `swap` in a loop in a child process until the returned guard kills it. The child has begun
// swapping when this returns.
class SwappingChild {
public:
    explicit SwappingChild(const std::function<void()>& swap) {
        int ready[2];
        if (::pipe(ready) != 0) throw std::runtime_error("pipe failed");
        child_ = ::fork();
        if (child_ < 0) throw std::runtime_error("fork failed");
        if (child_ == 0) {
            ::close(ready[0]);
            swap();
            if (::write(ready[1], "y", 1) != 1) ::_exit(1);
            // Bounded, should the test die before it kills the child.
            for (long i = 0; i < 100'000'000; ++i) swap();
            ::_exit(0);
        }
        ::close(ready[1]);
        char started = 0;
        const bool ok = ::read(ready[0], &started, 1) == 1;
        ::close(ready[0]);
        if (!ok) throw std::runtime_error("the swapping child did not start");
    }
    ~SwappingChild() {
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }
    SwappingChild(const SwappingChild&) = delete;
    SwappingChild& operator=(const SwappingChild&) = delete;

private:
    pid_t child_ = -1;
};

// Every file below the folder with its content, links not followed.
std::map<std::string, std::string> contents(const fs::path& folder) {
    std::map<std::string, std::string> seen;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_symlink()) {
            seen[fs::relative(it->path(), folder).string()] = "link";
        } else if (it->is_regular_file()) {
            seen[fs::relative(it->path(), folder).string()] = read_file(it->path());
        }
    }
    return seen;
}

RollbackEntry done(const fs::path& from, const fs::path& to) {
    return RollbackEntry{from, to, RollbackStatus::Done, std::nullopt};
}

TEST(UndoRace, AFolderSwappedForALinkDuringAnUndoLeadsNowhereElse) {
    // A run renamed the files of the dropped folder's subfolder "sub"; while it is undone, "sub" is
    // swapped for a link to another folder whose files carry the same names, and back, again and
    // again. The undo acts on the folders it opened: the other folder never changes.
    constexpr int rounds = 12;
    constexpr int files = 150;
    for (int round = 0; round < rounds; ++round) {
        ScratchFolder dir;
        ScratchFolder elsewhere;
        fs::create_directories(dir / "sub");
        RollbackRecord run{"t", RunOperation::Move, {}};
        for (int i = 0; i < files; ++i) {
            const std::string n = std::to_string(i);
            write_file(dir / "sub" / ("new" + n + ".mxf"), "ours " + n);
            write_file(elsewhere / ("new" + n + ".mxf"), "theirs " + n);
            run.entries.push_back(done(dir / "sub" / ("old" + n + ".mxf"), dir / "sub" / ("new" + n + ".mxf")));
        }
        ASSERT_TRUE(save_history(dir.path(), RollbackHistory{{run}}).has_value());
        const auto outside = contents(elsewhere.path());

        const std::string sub = (dir / "sub").string(), real = (dir / "sub.real").string();
        const std::string target = elsewhere.path().string();
        std::vector<RollbackOutcome> outcomes;
        {
            const SwappingChild child([&] {
                if (::rename(sub.c_str(), real.c_str()) != 0) return;
                if (::symlink(target.c_str(), sub.c_str()) == 0) ::unlink(sub.c_str());
                ::rename(real.c_str(), sub.c_str());
            });
            auto undone = rollback_run(dir.path(), 0);
            ASSERT_TRUE(undone.has_value()) << undone.error().text();
            outcomes = std::move(*undone);
        }
        if (fs::is_symlink(dir / "sub")) fs::remove(dir / "sub");
        if (exists_no_follow(dir / "sub.real")) fs::rename(dir / "sub.real", dir / "sub");

        EXPECT_EQ(contents(elsewhere.path()), outside) << "round " << round;
        // Every file of ours is under its old name or its new one, in our folder.
        const auto inside = contents(dir / "sub");
        std::size_t back = 0;
        for (int i = 0; i < files; ++i) {
            const std::string n = std::to_string(i);
            const auto old_name = inside.find("old" + n + ".mxf");
            const auto new_name = inside.find("new" + n + ".mxf");
            ASSERT_TRUE((old_name != inside.end()) != (new_name != inside.end())) << "round " << round << ", file " << n;
            const auto& found = old_name != inside.end() ? old_name->second : new_name->second;
            EXPECT_EQ(found, "ours " + n);
            back += old_name != inside.end();
        }
        EXPECT_EQ(back, static_cast<std::size_t>(std::count_if(outcomes.begin(), outcomes.end(),
                                                                [](const RollbackOutcome& o) { return !o.error; })));
    }
}

TEST(UndoRace, AClipSwappedInAfterTheLastCheckIsNeverDeleted) {
    // The copy is exchanged with another clip of the folder, again and again, while its undo checks
    // it and deletes it: whatever the timing, the other clip survives, and so does the original.
    constexpr int rounds = 60;
    for (int round = 0; round < rounds; ++round) {
        ScratchFolder dir;
        write_file(dir / "orig.mxf", "the bytes");
        write_file(dir / "copy.mxf", "the bytes");
        write_file(dir / "other.mxf", "another clip");
        ASSERT_TRUE(save_history(dir.path(), RollbackHistory{{RollbackRecord{
                                                 "t", RunOperation::Copy, {done(dir / "orig.mxf", dir / "copy.mxf")}}}})
                        .has_value());
        const std::string copy = (dir / "copy.mxf").string(), other = (dir / "other.mxf").string();
        {
            const SwappingChild child(
                [&] { ::renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE); });
            ASSERT_TRUE(rollback_run(dir.path(), 0).has_value());
        }
        const auto left = contents(dir.path());
        EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const auto& file) { return file.second == "another clip"; }), 1)
            << "round " << round;
        EXPECT_EQ(read_file(dir / "orig.mxf"), "the bytes") << "round " << round;
    }
}

}  // namespace
}  // namespace ovik
