// Runs raced by another process that exchanges a folder of the run (the run folder, or the folder its
// files come from) with a link to another folder of the user's, again and again, while the run goes:
// the run holds each folder once, checks that it is the one the job added, and reaches its history
// and its files from there. Whatever the timing, the other folder never changes and the run always
// ends; the undo of a run that finished puts nothing into the other folder either.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "pipeline/perform_run.hpp"
#include "rollback/undo.hpp"
#include "support/swapping_child.hpp"
#include "test_support/files.hpp"
#include "test_support/mxf_records.hpp"
#include "test_support/scratch_folder.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::contents;
using testing::exchange;
using testing::rename_op;
using testing::ScratchFolder;
using testing::SwappingChild;
using testing::write_file;

TEST(RunRace, ARunFolderSwappedForALinkDuringTheRunChangesNothingOutside) {
    // The other folder holds files under the names the run reads and writes, and a history of its own.
    struct Case {
        const char* name;
        RunOperation operation;
        bool in_place;  // else a copy from a source folder into the run folder
    };
    const Case cases[] = {
        {"a copy into a destination", RunOperation::Copy, false},
        {"a move in place", RunOperation::Move, true},
    };
    constexpr int rounds = 20;
    constexpr int files = 200;
    for (const Case& c : cases) {
        int refused = 0, finished = 0;
        for (int round = 0; round < rounds; ++round) {
            ScratchFolder parent;
            const fs::path run = parent / "run", other = parent / "other", link = parent / "link";
            const fs::path source = c.in_place ? run : parent / "source";
            fs::create_directories(run);
            fs::create_directories(source);
            fs::create_directories(other);
            fs::create_directory_symlink(other, link);
            std::vector<RenameOp> plan;
            for (int i = 0; i < files; ++i) {
                const std::string n = std::to_string(i);
                write_file(source / ("clip" + n + ".mxf"), "ours " + n);
                write_file(other / ("clip" + n + ".mxf"), "user " + n);
                plan.push_back(rename_op(source / ("clip" + n + ".mxf"), run / ("Show_" + n + ".mxf")));
            }
            write_file(other / "rollback.ovik", R"({"runs": []})");
            const auto outside = contents(other);
            const auto added = identity_of(run);
            ASSERT_TRUE(added.has_value());

            const std::string a = run.string(), b = link.string();
            CoreResult<PerformedRun> performed = std::unexpected(CoreError::io("not run"));
            {
                const SwappingChild child([&] { exchange(a, b); });
                RunFolders folders{NamedFolder(run, added), {}};
                if (!c.in_place) folders.sources.emplace_back(source, identity_of(source));
                performed = perform_run(folders, plan, c.operation);
            }
            if (fs::is_symlink(run)) exchange(a, b);

            EXPECT_EQ(contents(other), outside) << c.name << ", round " << round;
            if (!performed) {
                EXPECT_THAT(performed.error().text(), HasSubstr("is no longer the folder it was when it was added"))
                    << c.name;
                ++refused;
                continue;
            }
            ++finished;
            EXPECT_TRUE(performed->failed.empty()) << c.name << ", round " << round;
            EXPECT_TRUE(performed->problems.empty()) << c.name << ", round " << round;
            const auto inside = contents(run);
            for (int i = 0; i < files; ++i) {
                const std::string n = std::to_string(i);
                ASSERT_TRUE(inside.contains("Show_" + n + ".mxf")) << c.name << ", round " << round;
                EXPECT_EQ(inside.at("Show_" + n + ".mxf"), "ours " + n);
            }
        }
        std::cout << "[ rounds ] " << c.name << ": " << rounds << " rounds, " << finished << " finished in the run "
                  << "folder, " << refused << " refused as swapped\n";
    }
}

TEST(RunRace, ASourceFolderSwappedForALinkDuringAMoveTakesNoClipOfTheOtherFolder) {
    // The card was copied to a shared volume: its folder S lies in a folder a neighbour may write.
    // The user moves its clips into a destination of their own; the neighbour keeps exchanging S with
    // a link to a private folder of the user's that holds clips of the same names (camera clip names
    // are easy to guess), through the run and through its undo from the job's card.
    constexpr int rounds = 20;
    constexpr int files = 500;
    int refused = 0, moved = 0, undone = 0, undo_refused = 0;
    for (int round = 0; round < rounds; ++round) {
        ScratchFolder parent;
        ScratchFolder home;
        const fs::path shared = parent / "S", link = parent / "link", destination = home / "D";
        const fs::path mine = home / "private";
        fs::create_directories(shared);
        fs::create_directories(mine);
        fs::create_directories(destination);
        fs::create_directory_symlink(mine, link);
        std::vector<RenameOp> plan;
        for (int i = 0; i < files; ++i) {
            const std::string n = std::to_string(i);
            write_file(shared / ("A001C" + n + ".mxf"), "card " + n);
            write_file(mine / ("A001C" + n + ".mxf"), "private " + n);
            plan.push_back(rename_op(shared / ("A001C" + n + ".mxf"), destination / ("Show_" + n + ".mxf")));
        }
        const auto privately = contents(mine);
        const auto added = identity_of(shared);  // when the job added the card's folder
        ASSERT_TRUE(added.has_value());

        const std::string a = shared.string(), b = link.string();
        CoreResult<PerformedRun> performed = std::unexpected(CoreError::io("not run"));
        CoreResult<std::vector<RollbackOutcome>> outcomes = std::vector<RollbackOutcome>{};
        {
            const SwappingChild child([&] { exchange(a, b); });
            performed = perform_run(
                RunFolders{NamedFolder(destination, identity_of(destination)), {NamedFolder(shared, added)}}, plan,
                RunOperation::Move);
            if (performed) {
                // The card's Rollback: the run as the process job kept it.
                const RecordedRun recorded{performed->run_index, performed->run.created_utc, performed->run.operation,
                                           performed->run.entries.size(), performed->known.run_folder,
                                           performed->known.digest};
                outcomes = rollback_file(performed->rollback_file, recorded, UndoScope{.known = {performed->known}});
            }
        }
        if (fs::is_symlink(shared)) exchange(a, b);

        EXPECT_EQ(contents(mine), privately) << "round " << round;
        if (!performed) {
            EXPECT_THAT(performed.error().text(), HasSubstr("is no longer the folder it was when it was added"));
            EXPECT_THAT(performed.error().text(), HasSubstr(shared.string()));
            ++refused;
            continue;
        }
        ++moved;
        EXPECT_TRUE(performed->failed.empty()) << "round " << round;
        EXPECT_TRUE(performed->problems.empty()) << "round " << round;
        // The run recorded the folder it held, which is the one the job added.
        ASSERT_EQ(performed->known.folders, std::vector<NamedFolder>{NamedFolder(shared, added)}) << "round " << round;
        ASSERT_TRUE(outcomes.has_value()) << outcomes.error().text();
        const bool back = std::none_of(outcomes->begin(), outcomes->end(), [](const RollbackOutcome& o) { return o.error.has_value(); });
        back ? ++undone : ++undo_refused;
        // A file left says that its folder was replaced, not that it is one the undo may not change.
        for (const RollbackOutcome& outcome : *outcomes) {
            if (!outcome.error) continue;
            EXPECT_EQ(outcome.left, LeftBecause::FolderReplaced) << *outcome.error;
            EXPECT_THAT(*outcome.error, HasSubstr(shared.string() + " is no longer the folder Ovik recorded or showed"));
        }
        const auto card = contents(shared), moved_to = contents(destination);
        for (int i = 0; i < files; ++i) {
            const std::string n = std::to_string(i);
            const std::string in_card = "A001C" + n + ".mxf", in_destination = "Show_" + n + ".mxf";
            // Every clip of the card is in one place or the other, whole, and no private one is anywhere.
            ASSERT_NE(card.contains(in_card), moved_to.contains(in_destination)) << "round " << round << ", " << n;
            EXPECT_EQ(card.contains(in_card) ? card.at(in_card) : moved_to.at(in_destination), "card " + n);
            if (back) {
                EXPECT_TRUE(card.contains(in_card)) << "round " << round << ", " << n;
            }
        }
    }
    std::cout << "[ rounds ] " << rounds << " rounds of " << files << " clips: " << moved << " moved from the card's "
              << "folder, " << refused << " refused as swapped; their undo: " << undone << " all back in the card's "
              << "folder, " << undo_refused << " refused as swapped\n";
}


TEST(RunRace, AJobFolderExchangedWithARealFolderBesideItDuringAMoveTakesNoClipOfTheOtherFolder) {
    // Job folders nest in folders the run also holds: the card's folder lies in the shared run folder,
    // or a job holds a shared folder S and its sub-folder S/sub. The neighbour exchanges the inner job
    // folder with a private folder of the user's beside it, two real folders in one parent, no link:
    // a walk by name from the outer folder would go into the private one. Each is reached from the
    // innermost folder held, checked to be the folder the job added.
    struct Layout {
        const char* name;
        bool card_in_run_folder;  // else the job holds S and S/sub, and moves into a destination elsewhere
    };
    const Layout layouts[] = {{"a card folder inside the run folder", true}, {"job folders S and S/sub", false}};
    constexpr int rounds = 20;
    constexpr int files = 500;
    for (const Layout& layout : layouts) {
        int refused = 0, moved = 0, undone = 0, undo_refused = 0;
        std::size_t private_clips_taken = 0;
        for (int round = 0; round < rounds; ++round) {
            ScratchFolder parent;
            ScratchFolder home;
            const fs::path outer = layout.card_in_run_folder ? parent / "D" : parent / "S";
            const fs::path inner = outer / (layout.card_in_run_folder ? "card" : "sub");
            const fs::path mine = outer / "private";
            const fs::path destination = layout.card_in_run_folder ? outer : home / "D";
            fs::create_directories(inner);
            fs::create_directories(mine);
            fs::create_directories(destination);
            write_file(mine / "private.marker", "");
            std::vector<RenameOp> plan;
            for (int i = 0; i < files; ++i) {
                const std::string n = std::to_string(i);
                write_file(inner / ("A001C" + n + ".mxf"), "card " + n);
                write_file(mine / ("A001C" + n + ".mxf"), "private " + n);
                plan.push_back(rename_op(inner / ("A001C" + n + ".mxf"), destination / ("Show_" + n + ".mxf")));
            }
            const auto privately = contents(mine);
            RunFolders folders{NamedFolder(destination, identity_of(destination)), {}};
            if (!layout.card_in_run_folder) folders.sources.emplace_back(outer, identity_of(outer));
            folders.sources.emplace_back(inner, identity_of(inner));  // as the job added them

            const std::string a = inner.string(), b = mine.string();
            CoreResult<PerformedRun> performed = std::unexpected(CoreError::io("not run"));
            CoreResult<std::vector<RollbackOutcome>> outcomes = std::vector<RollbackOutcome>{};
            {
                const SwappingChild child([&] { exchange(a, b); });
                performed = perform_run(folders, plan, RunOperation::Move);
                if (performed) {
                    const RecordedRun recorded{performed->run_index,         performed->run.created_utc,
                                               performed->run.operation,     performed->run.entries.size(),
                                               performed->known.run_folder,  performed->known.digest};
                    outcomes = rollback_file(performed->rollback_file, recorded, UndoScope{.known = {performed->known}});
                }
            }
            if (fs::exists(inner / "private.marker")) exchange(a, b);

            const auto after = contents(mine);
            EXPECT_EQ(after, privately) << layout.name << ", round " << round;
            for (int i = 0; i < files; ++i) {
                const std::string name = "A001C" + std::to_string(i) + ".mxf";
                if (!after.contains(name) || after.at(name) != privately.at(name)) ++private_clips_taken;
            }
            if (!performed) {
                EXPECT_THAT(performed.error().text(), HasSubstr("is no longer the folder it was when it was added"));
                ++refused;
                continue;
            }
            ++moved;
            ASSERT_TRUE(outcomes.has_value()) << outcomes.error().text();
            const bool back = std::none_of(outcomes->begin(), outcomes->end(),
                                           [](const RollbackOutcome& o) { return o.error.has_value(); });
            back ? ++undone : ++undo_refused;
            // Every clip of the card is in one place or the other, whole; no private clip is anywhere else.
            const auto card = contents(inner), moved_to = contents(destination);
            int misplaced = 0;
            for (int i = 0; i < files; ++i) {
                const std::string n = std::to_string(i);
                const std::string in_card = "A001C" + n + ".mxf", in_destination = "Show_" + n + ".mxf";
                const bool one_place = card.contains(in_card) != moved_to.contains(in_destination);
                if (!one_place || (card.contains(in_card) ? card.at(in_card) : moved_to.at(in_destination)) != "card " + n) {
                    ++misplaced;
                }
            }
            EXPECT_EQ(misplaced, 0) << layout.name << ", round " << round;
        }
        EXPECT_EQ(private_clips_taken, 0U) << layout.name;
        std::cout << "[ rounds ] " << layout.name << ": " << rounds << " rounds of " << files << " clips: " << moved
                  << " moved, " << refused << " refused as swapped; their undo: " << undone << " all back, "
                  << undo_refused << " refused as swapped; private clips taken: " << private_clips_taken << "\n";
    }
}

}  // namespace
}  // namespace ovik
