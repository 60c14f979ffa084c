// What the rollback dialog showed is what the undo does, once. A folder on a shared disk holds a
// history a neighbour wrote; the user drops it, the dialog offers the outside folders its runs name,
// the user allows some, and "Roll Back" hands the undo exactly what the dialog counted: the chosen
// run by its time and digest, each offered folder's identity, and the digest of the history it read.
// Each case goes through the controller's real hand-over, on a project memory of its own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "memory/mod.hpp"
#include "actions/controller.hpp"
#include "projects/project_selection.hpp"
#include "rollback/history_files.hpp"
#include "rollback/history_json.hpp"
#include "rollback/rollback_dialog_actions.hpp"
#include "rollback/rollback_points.hpp"
#include "support/controller_harness.hpp"
#include "support/project_memory_test.hpp"
#include "test_support/mxf_records.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::ControllerHarness;
using testing::MemoryDbScope;
using testing::ScratchFolder;
using testing::done;

// Every file below the folder with its bytes, links shown as links and not followed.
std::map<std::string, std::string> files_in(const fs::path& folder) {
    std::map<std::string, std::string> seen;
    if (!fs::exists(folder)) return seen;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), folder).string();
        if (name.ends_with("rollback.ovik") || name.ends_with(".rollback.ovik.lock")) continue;
        if (it->is_symlink()) {
            seen[name] = "link";
            it.disable_recursion_pending();
        } else if (it->is_regular_file()) {
            seen[name] = testing::read_file(it->path());
        }
    }
    return seen;
}

class RollbackHandover : public ::testing::Test {
protected:
    JobId drop(const fs::path& folder) {
        add_source_folder(h.controller, {folder});
        return h.state().jobs.back().id;
    }
    const RollbackFolder& shown() const { return h.state().rollback_dialog->folders.at(0); }
    // The user's move of one clip of `source` into the destination, by the program, recorded in the
    // project memory. Returns the job.
    JobId move_into(const fs::path& source, const fs::path& destination, const std::string& clip) {
        testing::copy_fixtures(testing::core_fixtures_folder(), source, {clip});
        fs::create_directories(destination);
        set_in_place(h.controller, false);
        set_operation(h.controller, RunOperation::Move);
        set_destination(h.store, destination);
        const JobId moved = drop(source);
        h.run_jobs();
        on_process(h.controller);
        h.run_jobs();
        return moved;
    }
    // The dialog's outside rows as "folder: files, allowable or why not".
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (const OutsideFolder& o : outside_folders_of(shown())) {
            const std::string why = !o.refused                                  ? "may be allowed"
                                    : *o.refused == NotAllowable::ThroughLink ? "through a link"
                                    : *o.refused == NotAllowable::Missing     ? "did not exist"
                                                                              : "no folder";
            out.push_back(o.folder.lexically_relative(temp.path()).string() + ": " + std::to_string(o.files) + ", " + why);
        }
        return out;
    }

    ScratchFolder temp;
    MemoryDbScope db{temp.path()};
    ControllerHarness h{load_initial_state(EffectContext{})};
};

TEST_F(RollbackHandover, OnlyTheOfferedFoldersTheUserAllowedChangeAndNothingBeyondWhatTheDialogShowed) {
    // drop: the folder the user drops; A and A/sub: folders of the user's; shared/public: a link
    // to the user's private folder; shared/later: made only after the dialog read the history.
    const fs::path drop_folder = temp / "drop", a = temp / "A", shared = temp / "shared", mine = temp / "private";
    struct Case {
        const char* why;
        std::function<RollbackRecord()> arrange;     // the files and the history before the drop
        std::vector<std::string> offered;            // the dialog's outside rows
        std::vector<fs::path> allow;                 // what the user clicks
        std::function<void()> after_dialog;          // what the neighbour does before Roll Back
        std::vector<std::string> message_has;
        std::vector<std::string> message_lacks = {};
    };
    const auto clips = [&](const fs::path& folder, const std::string& stem, int n) {
        fs::create_directories(folder);
        for (int i = 0; i < n; ++i) testing::write_file(folder / (stem + std::to_string(i) + ".mxf"), stem + std::to_string(i));
    };
    // Entries of `n` files moved from `from` (named from_stem0.mxf, ...) to `to` (to_stem0.mxf, ...).
    const auto add_moves = [](RollbackRecord& run, const fs::path& from, const std::string& from_stem,
                              const fs::path& to, const std::string& to_stem, int n) {
        for (int i = 0; i < n; ++i) {
            const std::string number = std::to_string(i);
            run.entries.push_back(done(from / (from_stem + number + ".mxf"), to / (to_stem + number + ".mxf")));
        }
    };
    // 3 files of the dropped folder whose original places are in shared/later, which does not exist.
    const auto back_into_later = [&] {
        fs::create_directories(shared);
        clips(drop_folder, "P", 3);
        RollbackRecord run{"2026-01-01T10:00:00Z", RunOperation::Move, {}};
        add_moves(run, shared / "later", "p", drop_folder, "P", 3);
        return run;
    };
    const Case cases[] = {
        {"1 entry in A, 5 in A/sub; A allowed",
         [&] {
             clips(drop_folder, "X", 1);
             clips(drop_folder, "Y", 5);
             fs::create_directories(a / "sub");
             RollbackRecord run{"2026-01-01T10:00:00Z", RunOperation::Move, {done(a / "x0.mxf", drop_folder / "X0.mxf")}};
             add_moves(run, a / "sub", "y", drop_folder, "Y", 5);
             return run;
         },
         {"A: 1, may be allowed", "A/sub: 5, may be allowed"},
         {a},
         {},
         {"Rollback complete: 1 restored, 5 failed", "5 file(s) left: " + (a / "sub").string() + " is not a folder"}},
        {"1 entry in A, 5 spelt through a link inside the dropped folder that points at A; A allowed",
         [&] {
             clips(drop_folder, "X", 1);
             clips(drop_folder, "Y", 5);
             fs::create_directories(a);
             fs::create_directory_symlink(a, drop_folder / "link");
             RollbackRecord run{"2026-01-01T10:00:00Z", RunOperation::Move, {done(a / "x0.mxf", drop_folder / "X0.mxf")}};
             add_moves(run, drop_folder / "link", "y", drop_folder, "Y", 5);
             return run;
         },
         {"A: 1, may be allowed", "drop/link: 5, through a link"},
         {a, drop_folder / "link"},
         {},
         {"Rollback complete: 1 restored, 5 failed", "5 file(s) left: their folders are reached through a link"}},
        {"3 entries in shared/public, a link to the user's private folder",
         [&] {
             clips(mine, "P", 3);
             fs::create_directories(shared);
             fs::create_directory_symlink(mine, shared / "public");
             fs::create_directories(drop_folder);
             RollbackRecord run{"2026-01-01T10:00:00Z", RunOperation::Move, {}};
             add_moves(run, drop_folder, "P", shared / "public", "P", 3);
             return run;
         },
         {"shared/public: 3, through a link"},
         {shared / "public"},
         {},
         {"0 restored, 3 failed", "3 file(s) left: their folders are reached through a link"}},
        {"3 entries in shared/later, which did not exist when the dialog read it, then a link to the private folder",
         [&] {
             clips(mine, "P", 3);
             fs::create_directories(shared);
             fs::create_directories(drop_folder);
             RollbackRecord run{"2026-01-01T10:00:00Z", RunOperation::Move, {}};
             add_moves(run, drop_folder, "P", shared / "later", "P", 3);
             return run;
         },
         {"shared/later: 3, did not exist"},
         {shared / "later"},
         [&] { fs::create_directory_symlink(mine, shared / "later"); },
         {"0 restored, 3 failed", "3 file(s) left: their folders are reached through a link"}},
        // A folder the dialog showed as one that cannot be allowed is told so after the undo, with the
        // dialog's reason: never as one to allow by dropping the folder again.
        {"3 entries in shared/later, which did not exist when the dialog read it, and still does not",
         back_into_later,
         {"shared/later: 3, did not exist"},
         {},
         {},
         {"0 restored, 3 failed",
          "3 file(s) left: " + (shared / "later").string() + " cannot be allowed: it did not exist when this history was read"},
         {"allow it in the rollback dialog"}},
        {"the same, made a real folder after the dialog read the history",
         back_into_later,
         {"shared/later: 3, did not exist"},
         {},
         [&] { fs::create_directories(shared / "later"); },
         {"0 restored, 3 failed",
          "3 file(s) left: " + (shared / "later").string() + " cannot be allowed: it did not exist when this history was read"},
         {"allow it in the rollback dialog"}},
    };
    for (const Case& c : cases) {
        for (const fs::path& folder : {drop_folder, a, shared, mine}) fs::remove_all(folder);
        fs::create_directories(mine);
        const RollbackRecord run = c.arrange();
        ASSERT_TRUE(save_history(drop_folder, RollbackHistory{{run}}).has_value()) << c.why;
        const auto before_a = files_in(a), before_mine = files_in(mine), before_drop = files_in(drop_folder);

        const JobId id = drop(drop_folder);
        ASSERT_TRUE(h.state().rollback_dialog.has_value()) << c.why;
        EXPECT_EQ(rows(), c.offered) << c.why;
        for (const fs::path& folder : c.allow) on_toggle_outside_folder(h.store, 0, folder);
        if (c.after_dialog) c.after_dialog();
        const auto before_shared = files_in(shared);
        start_rollback(h.controller);
        h.run_jobs();

        const std::string message = h.job(id).message.value_or("");
        for (const std::string& part : c.message_has) EXPECT_THAT(message, HasSubstr(part)) << c.why;
        for (const std::string& part : c.message_lacks) EXPECT_THAT(message, Not(HasSubstr(part))) << c.why;
        // Nothing changed in the user's private folder, nor in a folder the user did not allow.
        EXPECT_EQ(files_in(mine), before_mine) << c.why;
        EXPECT_EQ(files_in(shared), before_shared) << c.why;
        const bool a_allowed = std::ranges::find(c.allow, a) != c.allow.end();
        if (a_allowed) {
            // A gained exactly its one file back, its sub-folder nothing.
            auto expected = before_a;
            expected["x0.mxf"] = "X0";
            EXPECT_EQ(files_in(a), expected) << c.why;
            auto left = before_drop;
            left.erase("X0.mxf");
            EXPECT_EQ(files_in(drop_folder), left) << c.why;
        } else {
            EXPECT_EQ(files_in(drop_folder), before_drop) << c.why;
        }
        on_remove_job(h.store, id);
    }
}

TEST_F(RollbackHandover, AHistoryReplacedBetweenTheDialogAndRollBackUndoesNothingAndIsShownAgain) {
    // One entry in A when the dialog reads it; before "Roll Back" the neighbour replaces the history
    // with twenty entries in A, and puts files of its own at their new names.
    const fs::path drop_folder = temp / "drop", a = temp / "A";
    fs::create_directories(a);
    fs::create_directories(drop_folder);
    testing::write_file(drop_folder / "X0.mxf", "the user's");
    const RollbackRecord shown_run{"2026-01-01T10:00:00Z", RunOperation::Move, {done(a / "x0.mxf", drop_folder / "X0.mxf")}};
    ASSERT_TRUE(save_history(drop_folder, RollbackHistory{{shown_run}}).has_value());

    const JobId id = drop(drop_folder);
    ASSERT_TRUE(h.state().rollback_dialog.has_value());
    EXPECT_EQ(rows(), std::vector<std::string>{"A: 1, may be allowed"});
    on_toggle_outside_folder(h.store, 0, a);

    RollbackRecord replaced = shown_run;
    for (int i = 1; i < 20; ++i) {
        const std::string n = std::to_string(i);
        testing::write_file(drop_folder / ("X" + n + ".mxf"), "the neighbour's");
        replaced.entries.push_back(done(a / ("x" + n + ".mxf"), drop_folder / ("X" + n + ".mxf")));
    }
    ASSERT_TRUE(save_history(drop_folder, RollbackHistory{{replaced}}).has_value());
    start_rollback(h.controller);
    h.run_jobs();

    EXPECT_TRUE(fs::is_empty(a)) << "the undo acted on a history the user was not shown";
    EXPECT_EQ(h.job(id).status, JobStatus(job_status::RollbackFileFound{}));
    EXPECT_THAT(h.job(id).message.value_or(""), HasSubstr("its rollback history changed after the dialog showed it"));
    // The dialog again, from the new text, with nothing allowed yet.
    ASSERT_TRUE(h.state().rollback_dialog.has_value());
    EXPECT_EQ(h.state().rollback_dialog->job_id, id);
    EXPECT_EQ(rows(), std::vector<std::string>{"A: 20, may be allowed"});
    EXPECT_TRUE(shown().allowed.empty());
}

TEST_F(RollbackHandover, TheChosenRunAndNotItsNeighbourIsUndoneAfterTheRunsWereReordered) {
    // Two runs in the dropped folder; the user picks the later one. The neighbour swaps the two
    // runs in the file before the click: nothing is undone, and the dialog shows the runs as they now
    // stand. Picked again, the chosen run is the one undone.
    const fs::path drop_folder = temp / "drop";
    fs::create_directories(drop_folder);
    testing::write_file(drop_folder / "first_new.mxf", "first");
    testing::write_file(drop_folder / "second_new.mxf", "second");
    const RollbackRecord first{"2026-01-01T10:00:00Z", RunOperation::Move,
                               {done(drop_folder / "first_old.mxf", drop_folder / "first_new.mxf")}};
    const RollbackRecord second{"2026-01-02T10:00:00Z", RunOperation::Move,
                                {done(drop_folder / "second_old.mxf", drop_folder / "second_new.mxf")}};
    ASSERT_TRUE(save_history(drop_folder, RollbackHistory{{first, second}}).has_value());

    const JobId id = drop(drop_folder);
    on_pick_rollback_point(h.store, 0, 1);  // the later run: "second"
    ASSERT_TRUE(save_history(drop_folder, RollbackHistory{{second, first}}).has_value());
    start_rollback(h.controller);
    h.run_jobs();
    EXPECT_TRUE(fs::exists(drop_folder / "first_new.mxf"));
    EXPECT_TRUE(fs::exists(drop_folder / "second_new.mxf"));
    ASSERT_TRUE(h.state().rollback_dialog.has_value());
    EXPECT_EQ(shown().points.at(1).created_utc, first.created_utc);

    // The user picks the run of the 2nd of January, which now stands first: it and every run after it.
    on_pick_rollback_point(h.store, 0, 0);
    on_pick_rollback_point(h.store, 0, 1);  // changed their mind: only the one after it, "first"
    start_rollback(h.controller);
    h.run_jobs();
    EXPECT_TRUE(fs::exists(drop_folder / "first_old.mxf"));
    EXPECT_TRUE(fs::exists(drop_folder / "second_new.mxf"));
    EXPECT_EQ(h.job(id).message, "Rollback complete: 1 restored, 0 failed");
}

TEST_F(RollbackHandover, AQueuedJobsDialogReadsTheFoldersTheJobKeptWhenTheyWereAdded) {
    // Two jobs with rename history; while the first one's dialog is open, the second job's folder is
    // swapped for a link to another folder that holds a history too.
    const fs::path first = temp / "first", second = temp / "second", other = temp / "other";
    for (const fs::path& folder : {first, second, other}) {
        fs::create_directories(folder);
        testing::write_file(folder / "new.mxf", folder.filename().string());
        const RollbackRecord run{"2026-01-01T10:00:00Z", RunOperation::Move, {done(folder / "old.mxf", folder / "new.mxf")}};
        ASSERT_TRUE(save_history(folder, RollbackHistory{{run}}).has_value());
    }
    drop(first);
    const JobId queued = drop(second);
    fs::rename(second, temp / "second moved");
    fs::create_directory_symlink(other, second);
    skip_rollback(h.controller);
    ASSERT_TRUE(h.state().rollback_dialog.has_value());
    EXPECT_EQ(h.state().rollback_dialog->job_id, queued);
    EXPECT_TRUE(shown().points.empty());
    EXPECT_THAT(shown().refused.value_or(""), HasSubstr("is no longer the folder it was when it was added"));
    start_rollback(h.controller);
    h.run_jobs();
    EXPECT_TRUE(fs::exists(other / "new.mxf"));
    EXPECT_FALSE(fs::exists(other / "old.mxf"));
}

TEST_F(RollbackHandover, AReplayedRunOfTheProgramsOwnPlantsNothingAlsoInAFolderMadeAnew) {
    // The user moves a clip of S into a shared destination D with the program. The neighbour later
    // writes D's history back as it was, every entry Done, and puts a file of its own at the run's new
    // name: after the user undid the run (trust spent), or after removing D and making it anew (on
    // the same inode where the file system hands it out again). The user drops D: S, a folder the
    // neighbour cannot write, is offered but not allowed, and gets nothing.
    const std::string clip = "DNXHR_HQ_25.V01.0A1B2C03.mxf";
    for (const bool made_anew : {false, true}) {
        const fs::path source = temp / (made_anew ? "S2" : "S"), destination = temp / (made_anew ? "D2" : "D");
        const fs::path kept = temp / (made_anew ? "kept2" : "kept");
        fs::create_directories(kept);
        const JobId moved = move_into(source, destination, clip);
        ASSERT_EQ(h.job(moved).status, JobStatus(job_status::Done{})) << made_anew;
        const RollbackRecord run = load_history(destination).value().runs.at(0);
        const fs::path new_name = run.entries.at(0).new_path.path();
        if (made_anew) {
            // The user moves the clip on from D; the neighbour removes D and makes it again.
            fs::rename(new_name, kept / clip);
            const auto old = identity_of(destination).value();
            fs::remove_all(destination);
            // Other processes may take the freed inode first; the last try is kept whatever it got.
            for (int attempt = 0;; ++attempt) {
                ASSERT_TRUE(fs::create_directory(destination));
                const auto made = identity_of(destination);
                ASSERT_TRUE(made.has_value());
                if (made->inode == old.inode || attempt == 199) break;
                fs::rename(destination, temp / ("miss" + std::to_string(attempt)));
            }
        } else {
            on_rollback_run(h.controller, moved);
            h.run_jobs();
            ASSERT_EQ(h.job(moved).message, "Rollback complete: 1 restored, 0 failed");
            fs::rename(source / clip, kept / clip);  // and moves the clip on from S
        }
        RollbackRecord replayed = run;
        for (RollbackEntry& entry : replayed.entries) entry.status = RollbackStatus::Done;
        ASSERT_TRUE(save_history(destination, RollbackHistory{{replayed}}).has_value());
        testing::write_file(new_name, "the neighbour's");

        const JobId dropped = drop(destination);
        ASSERT_TRUE(h.state().rollback_dialog.has_value()) << made_anew;
        EXPECT_EQ(rows(), std::vector<std::string>{source.filename().string() + ": 1, may be allowed"}) << made_anew;
        start_rollback(h.controller);
        h.run_jobs();
        EXPECT_TRUE(fs::is_empty(source)) << made_anew;
        EXPECT_EQ(testing::read_file(new_name), "the neighbour's") << made_anew;
        EXPECT_THAT(h.job(dropped).message.value_or(""), HasSubstr(source.string() + " is not a folder this rollback may change"))
            << made_anew;
        on_remove_job(h.store, moved);
        on_remove_job(h.store, dropped);
    }
}

TEST_F(RollbackHandover, AnUndoWhoseRecordCannotBeNotedAsSpentReliesOnNoneAndTheDialogAsksForItsFolders) {
    // The project memory reads but cannot be written (a read-only or full disk, another instance
    // holding its write lock). An undo that acted on the record and noted nothing would leave it
    // vouching for the files it brought back, for the neighbour to replay.
    const std::string clip = "DNXHR_HQ_25.V01.0A1B2C03.mxf";
    const fs::path source = temp / "S", destination = temp / "D";
    const JobId moved = move_into(source, destination, clip);
    ASSERT_EQ(h.job(moved).status, JobStatus(job_status::Done{}));
    ASSERT_TRUE(fs::is_empty(source));
    {
        auto connection = open_memory();
        ASSERT_TRUE(connection.has_value());
        testing::refuse_writes_to(*connection, "known_runs");
    }

    // The card's Rollback leaves the clip where the run put it, and says why.
    on_rollback_run(h.controller, moved);
    h.run_jobs();
    EXPECT_TRUE(fs::is_empty(source));
    EXPECT_THAT(h.job(moved).message.value_or(""),
                HasSubstr("the project memory could not be written (Project memory database error: writes refused), so "
                          "Ovik did not rely on its records of the runs it made into " + destination.string()));

    // The dialog relies on the record (no folder to allow); Roll Back undoes nothing, and the dialog
    // comes back without the record, asking for S.
    const JobId dropped = drop(destination);
    ASSERT_TRUE(h.state().rollback_dialog.has_value());
    EXPECT_TRUE(rows().empty());
    start_rollback(h.controller);
    h.run_jobs();
    EXPECT_TRUE(fs::is_empty(source));
    EXPECT_EQ(h.job(dropped).status, JobStatus(job_status::RollbackFileFound{}));
    EXPECT_THAT(h.job(dropped).message.value_or(""),
                HasSubstr("nothing was undone in " + destination.string() + ": the project memory could not be written"));
    ASSERT_TRUE(h.state().rollback_dialog.has_value());
    EXPECT_TRUE(shown().without_records);
    EXPECT_EQ(rows(), std::vector<std::string>{"S: 1, may be allowed"});

    on_toggle_outside_folder(h.store, 0, source);
    start_rollback(h.controller);
    h.run_jobs();
    EXPECT_EQ(h.job(dropped).message, "Rollback complete: 1 restored, 0 failed");
    EXPECT_EQ(testing::file_names(source), std::vector<std::string>{clip});
}

TEST_F(RollbackHandover, TheCardBringsBackTheRunItJustMadeUnlessTheProjectMemoryMayHoldAnUnspentRecordOfIt) {
    // The card holds the run it just made in hand, whatever became of the project memory since.
    // Where the memory holds the run's record it is noted first; where the memory is gone, no record
    // is left to replay and the run in hand serves; where it cannot be read (damaged, or another
    // Ovik writing to it past the wait), it may hold the record unspent, and nothing moves.
    const std::string clip = "DNXHR_HQ_25.V01.0A1B2C03.mxf";
    struct Case {
        const char* why;
        std::function<std::optional<MemoryConnection>(const fs::path& memory)> arrange;  // a connection kept open
        bool back;
        std::string message_has;
    };
    const Case cases[] = {
        {"the memory as it was", [](const fs::path&) { return std::nullopt; }, true,
         "Rollback complete: 1 restored, 0 failed"},
        {"the memory deleted since",
         [](const fs::path& memory) {
             fs::remove(memory);
             return std::nullopt;
         },
         true, "Rollback complete: 1 restored, 0 failed"},
        {"the memory damaged",
         [](const fs::path& memory) {
             testing::write_file(memory, std::string(4096, 'x'));
             return std::nullopt;
         },
         false, "the project memory could not be read (Project memory database error: file is not a database)"},
        {"another Ovik writing to the memory past the wait",
         [](const fs::path&) -> std::optional<MemoryConnection> {
             auto other = open_memory();
             if (!other || !other->execute_batch("BEGIN EXCLUSIVE;")) return std::nullopt;
             return std::move(*other);
         },
         false, "the project memory could not be read (Project memory database error: database is locked)"},
    };
    for (const Case& c : cases) {
        const fs::path source = temp / c.why / "S", destination = temp / c.why / "D";
        const JobId moved = move_into(source, destination, clip);
        ASSERT_EQ(h.job(moved).status, JobStatus(job_status::Done{})) << c.why;
        ASSERT_TRUE(fs::is_empty(source)) << c.why;
        {
            const auto held_open = c.arrange(db.file());
            on_rollback_run(h.controller, moved);
            h.run_jobs();
        }
        EXPECT_THAT(h.job(moved).message.value_or(""), HasSubstr(c.message_has)) << c.why;
        if (c.back) {
            EXPECT_EQ(testing::file_names(source), std::vector<std::string>{clip}) << c.why;
            EXPECT_EQ(h.job(moved).status, JobStatus(job_status::RolledBack{})) << c.why;
        } else {
            EXPECT_TRUE(fs::is_empty(source)) << c.why;
            EXPECT_THAT(h.job(moved).message.value_or(""), HasSubstr("close the other Ovik window, then roll back again"))
                << c.why;
        }
        fs::remove(db.file());
        on_remove_job(h.store, moved);
    }
}

TEST_F(RollbackHandover, TheRunsUndoneAreExactlyThoseShownFromTheChosenPoint) {
    // Two recorded runs of the user's into the shared D; the neighbour appends a copy of the first
    // (same time, same pairs). The user keeps the first point, "original names": both clips come back.
    const fs::path source = temp / "S", destination = temp / "D";
    const JobId first = move_into(source, destination, "DNXHR_HQ_25.V01.0A1B2C03.mxf");
    ASSERT_EQ(h.job(first).status, JobStatus(job_status::Done{}));
    const fs::path source2 = temp / "S2";
    const JobId second = move_into(source2, destination, "DNXHD_36_23976.V01.0A1B2C01.mxf");
    ASSERT_EQ(h.job(second).status, JobStatus(job_status::Done{}));
    RollbackHistory history = load_history(destination).value();
    ASSERT_EQ(history.runs.size(), 2u);
    history.runs.push_back(history.runs.at(0));
    ASSERT_TRUE(save_history(destination, history).has_value());

    const JobId dropped = drop(destination);
    ASSERT_TRUE(h.state().rollback_dialog.has_value());
    ASSERT_EQ(shown().points.size(), 3u);
    ASSERT_EQ(shown().chosen, std::optional<std::size_t>(0));
    start_rollback(h.controller);
    h.run_jobs();
    EXPECT_EQ(testing::file_names(source), std::vector<std::string>{"DNXHR_HQ_25.V01.0A1B2C03.mxf"});
    EXPECT_EQ(testing::file_names(source2), std::vector<std::string>{"DNXHD_36_23976.V01.0A1B2C01.mxf"});
    EXPECT_THAT(h.job(dropped).message.value_or(""), HasSubstr("Rollback complete: 2 restored"));
}

TEST_F(RollbackHandover, ACopyOfARunOvikDidNotRecordIsKeptAndNamed) {
    // A per-run history file of the neighbour's in the shared folder: one copy entry whose copy is the
    // user's clip in shared/alice and whose original is the user's own copy of it elsewhere.
    const fs::path shared = temp / "shared", elsewhere = temp / "elsewhere";
    fs::create_directories(shared / "alice");
    fs::create_directories(elsewhere);
    testing::write_file(shared / "alice" / "A001C001.mxf", "the user's clip");
    testing::write_file(elsewhere / "A001C001.mxf", "the user's clip");
    const RollbackRecord run{"2026-12-01T10:00:00Z", RunOperation::Copy,
                             {done(elsewhere / "A001C001.mxf", shared / "alice" / "A001C001.mxf")}};
    testing::write_file(shared / "rollback-1.ovik", readable_record_text(run).value());

    const JobId dropped = drop(shared);
    ASSERT_TRUE(h.state().rollback_dialog.has_value());
    EXPECT_TRUE(rows().empty());
    start_rollback(h.controller);
    h.run_jobs();
    EXPECT_EQ(testing::read_file(shared / "alice" / "A001C001.mxf"), "the user's clip");
    EXPECT_THAT(h.job(dropped).message.value_or(""),
                HasSubstr("1 copy(ies) kept, " + (shared / "alice" / "A001C001.mxf").string() +
                          " among them: Ovik has no record of making them; delete them yourself if they are copies"));
}

TEST_F(RollbackHandover, APointCountsWhatItsUndoWillAttempt) {
    // A run stopped part-way: every entry Planned, three files at their new names, one never moved.
    const fs::path drop_folder = temp / "drop";
    fs::create_directories(drop_folder);
    RollbackRecord run{"2026-01-01T10:00:00Z", RunOperation::Move, {}};
    for (const char* name : {"a", "b", "c", "d"}) {
        const std::string n(name);
        const bool moved = n != "d";
        testing::write_file(drop_folder / (moved ? "New_" + n + ".mxf" : n + ".mxf"), n);
        run.entries.push_back(RollbackEntry{drop_folder / (n + ".mxf"), drop_folder / ("New_" + n + ".mxf"),
                                            RollbackStatus::Planned, std::nullopt});
    }
    ASSERT_TRUE(save_history(drop_folder, RollbackHistory{{run}}).has_value());
    const JobId dropped = drop(drop_folder);
    ASSERT_TRUE(h.state().rollback_dialog.has_value());
    EXPECT_EQ(shown().points.at(0).files, 4u);
    EXPECT_EQ(shown().points.at(0).undoable, 3u);
    start_rollback(h.controller);
    h.run_jobs();
    EXPECT_EQ(h.job(dropped).message, "Rollback complete: 3 restored, 0 failed");
}

TEST_F(RollbackHandover, FilesAnEarlierUndoBroughtBackAreNeitherOfferedNorCountedAgainButSaidToBeBack) {
    // A move of four clips of A into the dropped folder, all marked done; an undo brought three back
    // and could not save the history (a full disk, or it was killed).
    const fs::path drop_folder = temp / "drop", a = temp / "A";
    fs::create_directories(drop_folder);
    fs::create_directories(a);
    RollbackRecord run{"2026-01-01T10:00:00Z", RunOperation::Move, {}};
    for (const char* name : {"a", "b", "c", "d"}) {
        const std::string n(name);
        const bool back = n != "d";
        testing::write_file(back ? a / (n + ".mxf") : drop_folder / ("New_" + n + ".mxf"), n);
        run.entries.push_back(done(a / (n + ".mxf"), drop_folder / ("New_" + n + ".mxf")));
    }
    ASSERT_TRUE(save_history(drop_folder, RollbackHistory{{run}}).has_value());
    const JobId dropped = drop(drop_folder);
    ASSERT_TRUE(h.state().rollback_dialog.has_value());
    EXPECT_EQ(shown().points.at(0).files, 4u);
    EXPECT_EQ(shown().points.at(0).undoable, 1u);
    EXPECT_EQ(rows(), std::vector<std::string>{"A: 1, may be allowed"});
    on_toggle_outside_folder(h.store, 0, a);
    start_rollback(h.controller);
    h.run_jobs();
    EXPECT_EQ(h.job(dropped).message,
              "Rollback complete: 1 restored, 0 failed — 3 file(s) were already back at their original names");
    EXPECT_EQ(testing::file_names(a), (std::vector<std::string>{"a.mxf", "b.mxf", "c.mxf", "d.mxf"}));
    for (const RollbackEntry& entry : load_history(drop_folder).value().runs.at(0).entries) {
        EXPECT_EQ(entry.status, RollbackStatus::RolledBack) << entry.original_path.native();
    }
}

}  // namespace
}  // namespace ovik
