// Undos raced by another process that changes the folder under them. Each round forks a child that
// swaps something in a loop (a folder for a link to another folder, or the checked copy with another
// clip) while the undo runs, then kills it and checks that nothing outside the folder changed and
// that no clip was lost.

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>  // renameat2
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <string>

#include "rollback/history_files.hpp"
#include "rollback/undo.hpp"
#include "support/swapping_child.hpp"
#include "test_support/files.hpp"
#include "test_support/mxf_records.hpp"
#include "test_support/scratch_folder.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;
using testing::contents;
using testing::exists_no_follow;
using testing::exchange;
using testing::SwappingChild;
using testing::read_file;
using ::testing::HasSubstr;
using testing::ScratchFolder;
using testing::write_file;
using testing::done;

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

// The dropped folder itself, in a folder a neighbour may write, is exchanged with a link to another
// folder of the user's again and again while it is undone. That other folder holds files under the
// names a crafted history points at, and a history of the user's own. The undo holds the dropped
// folder once and checks that it is the one that was added: whatever the timing, the other folder
// never changes, the undo always ends, and our own files are under one of their names.
TEST(UndoRace, TheDroppedFolderSwappedForALinkDuringItsUndoChangesNothingOutsideAndAlwaysEnds) {
    constexpr int rounds = 40;
    constexpr int files = 500;
    constexpr int ours = 20;
    int refused = 0, undone = 0;
    for (int round = 0; round < rounds; ++round) {
        ScratchFolder parent;
        const fs::path drop = parent / "drop", other = parent / "other", link = parent / "link";
        fs::create_directories(drop);
        fs::create_directories(other);
        fs::create_directory_symlink(other, link);
        RollbackRecord crafted{"t", RunOperation::Move, {}};
        RollbackRecord users_own{"t", RunOperation::Move, {}};
        for (int i = 0; i < files; ++i) {
            const std::string n = std::to_string(i);
            write_file(other / ("file" + n + ".mxf"), "user " + n);
            crafted.entries.push_back(done(drop / ("renamed" + n + ".mxf"), drop / ("file" + n + ".mxf")));
            users_own.entries.push_back(done(other / ("orig" + n + ".mxf"), other / ("file" + n + ".mxf")));
        }
        for (int k = 0; k < ours; ++k) {
            const std::string n = std::to_string(k);
            write_file(drop / ("new" + n + ".mxf"), "ours " + n);
            crafted.entries.push_back(done(drop / ("old" + n + ".mxf"), drop / ("new" + n + ".mxf")));
        }
        ASSERT_TRUE(save_history(other, RollbackHistory{{users_own}}).has_value());
        ASSERT_TRUE(save_history(drop, RollbackHistory{{crafted}}).has_value());
        const auto outside = contents(other);
        const auto added = identity_of(drop);  // as the job saw it when the folder was dropped
        ASSERT_TRUE(added.has_value());

        const std::string a = drop.string(), b = link.string();
        CoreResult<std::vector<RollbackOutcome>> result = std::vector<RollbackOutcome>{};
        {
            const SwappingChild child([&] { exchange(a, b); });
            result = rollback_run(NamedFolder(drop, added), 0);
        }
        if (fs::is_symlink(drop)) exchange(a, b);

        EXPECT_EQ(contents(other), outside) << "round " << round;
        if (!result) {
            EXPECT_THAT(result.error().text(), HasSubstr("is no longer the folder it was when it was added"));
            ++refused;
        } else {
            ++undone;
        }
        const auto inside = contents(drop);
        for (int k = 0; k < ours; ++k) {
            const std::string n = std::to_string(k);
            const bool old_name = inside.contains("old" + n + ".mxf"), new_name = inside.contains("new" + n + ".mxf");
            ASSERT_NE(old_name, new_name) << "round " << round << ", file " << n;
            EXPECT_EQ(inside.at((old_name ? "old" : "new") + n + ".mxf"), "ours " + n);
            if (result) {
                EXPECT_TRUE(old_name) << "round " << round << ", file " << n;
            }
        }
    }
    // Both ends happen under the race; the rounds' outcomes are in the test's output.
    std::cout << "[ rounds ] " << rounds << ": " << undone << " undone in the dropped folder, " << refused
              << " refused as swapped\n";
}

}  // namespace
}  // namespace ovik
