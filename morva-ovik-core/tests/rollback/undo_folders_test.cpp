// An undo across many folders: each file's folder is found once, beneath a folder the undo holds,
// and only a few folders are open at once, whatever their number; a path no system would take is
// refused at once, so no history makes its undo cost more than reading it.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "pipeline/perform_run.hpp"
#include "rollback/history_files.hpp"
#include "rollback/undo.hpp"
#include "test_support/files.hpp"
#include "test_support/mxf_records.hpp"
#include "test_support/scratch_folder.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::exists_no_follow;
using testing::read_file;
using testing::rename_op;
using testing::ScratchFolder;
using testing::write_file;

constexpr rlim_t open_files = 64;

// The code `body` returns, run in a child process that may have at most `open_files` files open at
// once (a desktop session allows 1,024; the folders below outnumber the limit as 3,000 folders
// outnumber that). fork() in a test: the child makes its calls and leaves with _exit.
int with_few_open_files(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        const rlimit few{open_files, open_files};
        if (::setrlimit(RLIMIT_NOFILE, &few) != 0) ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A card of `folders` clip folders with two files each, and the plan that moves them all into D.
struct Card {
    ScratchFolder parent;
    fs::path card = parent / "card";
    fs::path destination = parent / "D";
    std::vector<RenameOp> plan;

    explicit Card(int folders) {
        fs::create_directories(destination);
        for (int f = 0; f < folders; ++f) {
            char clip[16];
            std::snprintf(clip, sizeof clip, "CLIP%04d", f);
            fs::create_directories(card / clip);
            for (int i = 0; i < 2; ++i) {
                const fs::path file = card / clip / (std::string(clip) + "_" + std::to_string(i) + ".mxf");
                write_file(file, file.filename().string());
                plan.push_back(rename_op(file, destination / ("Show_" + std::to_string(plan.size()) + ".mxf")));
            }
        }
    }

    bool all_back() const {
        for (const RenameOp& op : plan) {
            if (!exists_no_follow(op.file.path) || exists_no_follow(op.target)) return false;
        }
        return true;
    }
};

TEST(UndoAcrossFolders, MoreFoldersThanOpenFilesComeBackWhole) {
    constexpr int folders = 5 * static_cast<int>(open_files);
    struct Case {
        const char* why;
        bool recorded;  // else a history from elsewhere whose folders the user allowed one by one
    };
    for (const Case& c : {Case{"the program's own run, trusted by its record", true},
                          Case{"a history from elsewhere, each folder allowed", false}}) {
        Card card(folders);
        const int status = with_few_open_files([&] {
            const auto performed = perform_run(RunFolders{NamedFolder(card.destination, identity_of(card.destination)),
                                                          {NamedFolder(card.card, identity_of(card.card))}},
                                               card.plan, RunOperation::Move);
            if (!performed || !performed->failed.empty() || !performed->problems.empty()) return 1;
            UndoScope scope;
            if (c.recorded) {
                scope.known.push_back(performed->known);
            } else {
                for (const RenameOp& op : card.plan) {
                    const fs::path folder = op.file.path.parent_path();
                    if (scope.allowed.empty() || scope.allowed.back().path != folder) {
                        scope.allowed.emplace_back(folder, identity_of(folder));
                    }
                }
            }
            const auto outcomes = rollback_run(card.destination, 0, scope);
            if (!outcomes) return 2;
            for (const RollbackOutcome& outcome : *outcomes) {
                if (outcome.error) return 3;
            }
            return card.all_back() ? 0 : 4;
        });
        EXPECT_EQ(status, 0) << c.why << " (1: the run failed, 2: the undo failed, 3: a file failed, 4: not back)";
    }
}

TEST(UndoAcrossFolders, AnAllowedFolderIsThatFolderAloneAndAFolderBelowItIsAllowedOnItsOwn) {
    // One entry in A, five in A/sub; the user allowed A alone.
    ScratchFolder drop;
    ScratchFolder a;
    fs::create_directories(a / "sub");
    RollbackRecord run{"t", RunOperation::Move, {}};
    write_file(drop / "new.mxf", "one");
    run.entries.push_back({a / "old.mxf", drop / "new.mxf", RollbackStatus::Done, std::nullopt});
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i);
        write_file(drop / ("new" + n + ".mxf"), n);
        run.entries.push_back({a / "sub" / ("old" + n + ".mxf"), drop / ("new" + n + ".mxf"), RollbackStatus::Done,
                               std::nullopt});
    }
    ASSERT_TRUE(save_history(drop.path(), RollbackHistory{{run}}).has_value());
    const auto outcomes = rollback_run(drop.path(), 0, UndoScope{.allowed = {NamedFolder(a.path(), identity_of(a.path()))}});
    ASSERT_TRUE(outcomes.has_value());
    EXPECT_EQ(read_file(a / "old.mxf"), "one");
    EXPECT_TRUE(fs::is_empty(a / "sub"));
    std::size_t left_in_sub = 0;
    for (const RollbackOutcome& outcome : *outcomes) left_in_sub += outcome.outside == a / "sub" ? 1 : 0;
    EXPECT_EQ(left_in_sub, 5u);
}

TEST(UndoAcrossFolders, APathLongerThanTheSystemAllowsIsRefusedAtOnceThatEntryAlone) {
    // Each entry's paths run to 100,000 components: a history that would have the undo walk them.
    ScratchFolder drop;
    write_file(drop / "kept.mxf", "ours");
    RollbackRecord run{"t", RunOperation::Move, {}};
    std::string deep = drop.path().string();
    for (int i = 0; i < 100000; ++i) deep += "/d";
    for (int i = 0; i < 50; ++i) {
        const std::string n = std::to_string(i);
        run.entries.push_back({deep + "/old" + n + ".mxf", drop.path().string() + "/new" + n + ".mxf",
                               RollbackStatus::Done, std::nullopt});
    }
    run.entries.push_back({drop / "orig.mxf", drop / "kept.mxf", RollbackStatus::Done, std::nullopt});
    ASSERT_TRUE(save_history(drop.path(), RollbackHistory{{run}}).has_value());
    const auto outcomes = rollback_run(drop.path(), 0);
    ASSERT_TRUE(outcomes.has_value());
    ASSERT_EQ(outcomes->size(), 51u);
    EXPECT_EQ(outcomes->front().error, std::nullopt);  // the last entry, undone first, is a plain one
    EXPECT_EQ(read_file(drop / "orig.mxf"), "ours");
    for (std::size_t i = 1; i < outcomes->size(); ++i) {
        EXPECT_THAT((*outcomes)[i].error.value_or(""), HasSubstr("longer than the system allows a path to be"));
    }
}

}  // namespace
}  // namespace ovik
