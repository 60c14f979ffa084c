// Whole runs driven through the controller actions, without a window: real MXF files in temporary
// folders, a real project database, jobs run on the test thread and their events applied in order.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "analysis/job_analysis.hpp"
#include "memory/mod.hpp"
#include "projects/project_selection.hpp"
#include "state/provide_app_state.hpp"
#include "rollback/history_files.hpp"
#include "rollback/rollback_dialog_actions.hpp"
#include "rollback/run_entries.hpp"
#include "support/controller_harness.hpp"
#include "support/project_memory_test.hpp"

namespace ovik {
namespace {

using testing::ControllerHarness;
using testing::MemoryDbScope;
using testing::ScratchFolder;

// The names are not in sorted order (PRORES stands before PCM24), so comparisons with a folder
// listing go through sorted() or with_history(). The counts of 3 in the tests below come from this
// list.
const std::vector<std::string> card_files = {"DNXHD_36_23976.V01.0A1B2C01.mxf", "PRORES_HQ_2997NDF.V01.0A1B2C04.mxf",
                                             "PCM24_25.A01.0A1B2C0B.mxf"};

// Base of the tests: an action on the controller changes the state at once and queues background
// work, and run_jobs() then runs that work and applies its events. Assertions placed between the
// two see the state while a job is in flight; those after it see the outcome.
class ControllerFlow : public ::testing::Test {
protected:
    // The constructor body runs after the members below are initialised, so card already holds its
    // path when the files are copied in.
    ControllerFlow() { testing::copy_fixtures(testing::core_fixtures_folder(), card, card_files); }

    // Opens a connection of its own, so a test reads what was really stored rather than what the
    // application state holds.
    MemoryConnection memory() {
        auto connection = open_memory();
        EXPECT_TRUE(connection.has_value());
        return std::move(*connection);
    }
    // Adds the folder as a job, runs its scan and returns its number.
    JobId add_and_scan(ControllerHarness& h, const std::filesystem::path& folder) {
        // Fits folders without a rollback history: a folder that has one gets the status
        // RollbackFileFound and waits for the dialog, so the check for Ready below would fail.
        add_source_folder(h.controller, {folder});
        // New jobs go to the back of the list. The number is taken from the job and not from its
        // position, because the two part ways once a job has been removed.
        const JobId id = h.state().jobs.back().id;
        h.run_jobs();
        EXPECT_EQ(h.job(id).status, JobStatus(job_status::Ready{}));
        return id;
    }
    // Reads the plan of the selected job, flattened over its groups, and gives an empty list where
    // there is no analysis. Tests take it before on_process so that they can compare the plan with
    // the files the run leaves behind.
    std::vector<std::string> planned_names(const ControllerHarness& h) {
        std::vector<std::string> names;
        auto analysis = selected_job_analysis(h.state());
        if (!analysis) return names;
        for (const auto& group : analysis->groups) {
            for (const auto& row : group.rows) names.push_back(row.new_name);
        }
        // Sorted so that the list compares directly with a folder listing, and so that an index
        // such as new_names[1] means the middle one of three names whatever the grouping.
        std::sort(names.begin(), names.end());
        return names;
    }
    // A second card of one file, beside the first.
    std::filesystem::path second_card() {
        const auto folder = temp / "other";
        testing::copy_fixtures(testing::core_fixtures_folder(), folder, {"DNXHR_HQ_25.V01.0A1B2C03.mxf"});
        return folder;
    }
    // Makes the destination folder and has the harness's runs write there rather than in place.
    static void process_into(ControllerHarness& h, const std::filesystem::path& dest) {
        // These are settings of the state and not of a job, so a test may call this before it adds
        // any folder. The operation is left as it was.
        std::filesystem::create_directories(dest);
        set_in_place(h.controller, false);
        set_destination(h.store, dest);
    }
    static std::vector<std::string> sorted(std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    }
    // Expected listing of a folder that holds a history. The history file is added before sorting,
    // since its place depends on the other names. It also belongs in the expectation after a
    // rollback, which leaves the file where it is.
    static std::vector<std::string> with_history(std::vector<std::string> names) {
        names.push_back("rollback.ovik");
        return sorted(std::move(names));
    }

    // Declared first because db and card are initialised from it, and members are initialised in
    // order of declaration. Destruction runs the other way, so the database scope ends before the
    // folder object does.
    ScratchFolder temp;
    MemoryDbScope db{temp.path()};
    std::filesystem::path card = temp / "card";
};

// Follows one job through its whole life: Analyzing, Ready, Processing, Done, RolledBack. The
// statuses before run_jobs() are set by the action itself, with the counters still at 0 of 0.
TEST_F(ControllerFlow, AddScanProcessInPlaceAndRollBackFromTheProcessedSide) {
    ControllerHarness h(load_initial_state(EffectContext{}));
    add_source_folder(h.controller, {card});
    EXPECT_EQ(h.store.completed_writes(), 1U);  // one write per action
    ASSERT_EQ(h.state().jobs.size(), 1U);
    EXPECT_EQ(h.job(0).status, JobStatus(job_status::Analyzing{0, 0}));
    EXPECT_EQ(h.state().selected_job, 0U);
    EXPECT_TRUE(h.state().check_new_media);
    EXPECT_EQ(h.runner.pending(), 1U);

    h.run_jobs();
    ASSERT_EQ(h.job(0).status, JobStatus(job_status::Ready{}));
    ASSERT_EQ(h.job(0).scan->files.size(), 3U);
    // Taken while the files still have their old names; after the run it is the expectation for
    // the folder's contents.
    const auto new_names = planned_names(h);
    ASSERT_EQ(new_names.size(), 3U);
    EXPECT_TRUE(selected_job_analysis(h.state())->conflicts.empty());

    // Scanning has added writes of its own, so the single write of on_process is measured against
    // a fresh count.
    const auto writes_before = h.store.completed_writes();
    on_process(h.controller);
    EXPECT_EQ(h.store.completed_writes(), writes_before + 1);
    EXPECT_EQ(h.job(0).status, JobStatus(job_status::Processing{0, 0}));
    on_process(h.controller);  // a second click while the run is in flight starts nothing
    EXPECT_EQ(h.runner.pending(), 1U);
    on_remove_job(h.store, 0);
    EXPECT_EQ(h.state().jobs.size(), 1U);  // a processing job keeps its card

    h.run_jobs();
    ASSERT_EQ(h.job(0).status, JobStatus(job_status::Done{}));
    const auto& report = *h.job(0).report;
    EXPECT_EQ(report.operation, RunOperation::Move);
    // A run in place keeps its history in the source folder itself. With a separate destination
    // the file goes there instead.
    EXPECT_EQ(report.rollback_file, card / "rollback.ovik");
    EXPECT_EQ(report.succeeded.size(), 3U);
    EXPECT_TRUE(report.failed.empty());
    // The message after << is evaluated when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    // Four files are expected: the three planned names and the history. An old name left over or a
    // name missing would both show.
    EXPECT_EQ(testing::file_names(card), with_history(new_names));
    auto connection = memory();
    // With no project selected, what is remembered goes under "_default". The folder kept is the
    // one the run wrote to, here the card.
    EXPECT_EQ(list_project_folders(connection, "_default").value(), std::vector<std::filesystem::path>{card});
    EXPECT_TRUE(get_media_signature(connection, "_default").value().has_value());
    EXPECT_TRUE(load_project_settings(connection, "_default").value().has_value());  // saved by Process

    on_rollback_run(h.controller, 0);
    on_rollback_run(h.controller, 0);  // a double click starts one rollback
    EXPECT_EQ(h.runner.pending(), 1U);
    h.run_jobs();
    EXPECT_EQ(h.job(0).status, JobStatus(job_status::RolledBack{}));
    EXPECT_EQ(h.job(0).message, "Rollback complete: 3 restored, 0 failed");
    // The original names are back, while the history file stays and now records the run as undone.
    EXPECT_EQ(testing::file_names(card), with_history(card_files));
    // The marks set when the run and the rollback started have both been released, so the folder
    // is free for another job.
    EXPECT_TRUE(h.state().run_folders_in_flight.empty());
}

// Reads the project memory twice, before and after the queued run. If the folder were recorded at
// the end, a program stopped halfway would leave renamed files in a folder that no history list
// mentions.
TEST_F(ControllerFlow, TheRunFolderIsRememberedWhenTheRunStartsSoThatARunCutOffIsInTheHistory) {
    const auto dest = temp / "dest";
    ControllerHarness h(load_initial_state(EffectContext{}));
    process_into(h, dest);
    const JobId id = add_and_scan(h, card);
    on_process(h.controller);
    ASSERT_EQ(h.job(id).status, JobStatus(job_status::Processing{0, 0}));
    ASSERT_EQ(h.runner.pending(), 1U);  // the run has not begun
    auto connection = memory();
    // The list holds the destination alone: scanning the card did not record it, and the run
    // writes no history there.
    EXPECT_EQ(list_project_folders(connection, "_default").value(), std::vector<std::filesystem::path>{dest});
    h.run_jobs();
    // Still a single entry, so finishing the run does not record the folder a second time.
    EXPECT_EQ(list_project_folders(connection, "_default").value(), std::vector<std::filesystem::path>{dest});
}

TEST_F(ControllerFlow, CopyToADestinationAndRollBack) {
    const auto dest = temp / "dest";
    std::filesystem::create_directories(dest);
    ControllerHarness h(load_initial_state(EffectContext{}));
    set_in_place(h.controller, false);
    set_operation(h.controller, RunOperation::Copy);
    set_destination(h.store, dest);
    const JobId id = add_and_scan(h, card);
    const auto new_names = planned_names(h);

    on_process(h.controller);
    h.run_jobs();
    ASSERT_EQ(h.job(id).status, JobStatus(job_status::Done{}));
    EXPECT_EQ(h.job(id).report->operation, RunOperation::Copy);
    EXPECT_EQ(h.job(id).report->rollback_file, dest / "rollback.ovik");
    EXPECT_EQ(testing::file_names(dest), with_history(new_names));
    // A copy leaves the card as it was, without a history file; that is why the expectation is
    // sorted() and not with_history().
    EXPECT_EQ(testing::file_names(card), sorted(card_files));
    auto connection = memory();
    EXPECT_EQ(list_project_folders(connection, "_default").value(), std::vector<std::filesystem::path>{dest});

    on_rollback_run(h.controller, id);
    h.run_jobs();
    EXPECT_EQ(h.job(id).message, "Rollback complete: 3 restored, 0 failed");
    // Undoing a copy takes the new files out of the destination. The message counts them as
    // restored although the originals had not moved.
    EXPECT_EQ(testing::file_names(dest), std::vector<std::string>{"rollback.ovik"});
    EXPECT_EQ(testing::file_names(card), sorted(card_files));
}

TEST_F(ControllerFlow, AMoveIntoADestinationIsUndoneFromItsCardBackIntoTheFolderItCameFrom) {
    // The run knows its own folders: kept in the project memory as it starts, and in its report,
    // which is enough where the memory could not keep it.
    for (const bool memory_keeps_it : {true, false}) {
        // A folder for each pass: the first pass leaves its history in "dest", and the second
        // should start with a destination that has none. The card can be shared, because the first
        // pass ends with its files moved back.
        const auto dest = temp / (memory_keeps_it ? "dest" : "dest-unkept");
        std::filesystem::create_directories(dest);
        ControllerHarness h(load_initial_state(EffectContext{}));
        // Replaced after the initial state has been loaded, so loading works as usual and the
        // actions that follow find a memory that cannot be opened.
        if (!memory_keeps_it) h.controller.effects = testing::unopenable_memory(temp.path());
        set_in_place(h.controller, false);
        set_operation(h.controller, RunOperation::Move);
        set_destination(h.store, dest);
        const JobId id = add_and_scan(h, card);
        on_process(h.controller);
        h.run_jobs();
        ASSERT_EQ(h.job(id).status, JobStatus(job_status::Done{}));
        // The card has to be empty here, without even a history file. Otherwise finding the names
        // again after the rollback would not prove that anything was moved back.
        ASSERT_EQ(testing::file_names(card), std::vector<std::string>{});

        on_rollback_run(h.controller, id);
        h.run_jobs();
        // The flag is printed on failure to tell which of the two passes went wrong.
        EXPECT_EQ(h.job(id).message, "Rollback complete: 3 restored, 0 failed") << memory_keeps_it;
        EXPECT_EQ(testing::file_names(card), sorted(card_files)) << memory_keeps_it;
        EXPECT_EQ(testing::file_names(dest), std::vector<std::string>{"rollback.ovik"}) << memory_keeps_it;
    }
}

TEST_F(ControllerFlow, OneFileFailingMidRunIsReportedAndTheOthersAreRenamed) {
    ControllerHarness h(load_initial_state(EffectContext{}));
    const JobId id = add_and_scan(h, card);
    // Names are sorted, so index 1 below is the middle one of three: one file fails and two are
    // left to succeed.
    const auto new_names = planned_names(h);
    on_process(h.controller);
    // Something appears at one target after the plan was checked.
    testing::write_file(card / new_names[1], "arrived meanwhile");
    // The job was queued by on_process before the obstacle existed, so it is met during the run. A
    // file in the way before on_process stops the whole run instead of one file.
    h.run_jobs();
    ASSERT_EQ(h.job(id).status, JobStatus(job_status::Done{}));
    const auto& report = *h.job(id).report;
    EXPECT_EQ(report.succeeded.size(), 2U);
    ASSERT_EQ(report.failed.size(), 1U);
    // The run leaves the stranger's content alone; the file that should have had this name is the
    // one reported as failed.
    EXPECT_EQ(testing::read_file(card / new_names[1]), "arrived meanwhile");
    // The history keeps the failed file too: 1 failed and 2 done make up the three files of the
    // plan.
    const auto history = load_history(card).value();
    EXPECT_EQ(count_entries(history.runs.at(0), RollbackStatus::Failed), 1U);
    EXPECT_EQ(count_entries(history.runs.at(0), RollbackStatus::Done), 2U);
}

// Puts up one obstacle at a time and takes it away again before the next, so that each refusal has
// one cause. The last call has none left and must start a job, which shows that the refusals came
// from the obstacles.
TEST_F(ControllerFlow, ProcessActsOnlyForASelectedReadyJobWithACleanNonEmptyPlan) {
    const auto empty = temp / "empty";
    std::filesystem::create_directories(empty);
    ControllerHarness h(load_initial_state(EffectContext{}));
    // Checks both traces of a started run, the queued job and the mark on its folder. A refusal
    // that left the mark behind would block later runs on that folder.
    auto nothing_started = [&](const char* why) {
        EXPECT_EQ(h.runner.pending(), 0U) << why;
        EXPECT_TRUE(h.state().run_folders_in_flight.empty()) << why;
    };

    on_process(h.controller);
    nothing_started("no job selected");

    add_source_folder(h.controller, {card});
    on_process(h.controller);
    EXPECT_EQ(h.job(0).status, JobStatus(job_status::Analyzing{0, 0}));
    // Running the jobs without applying their events is the first half of run_jobs(). The scan is
    // over, but its results still wait in the channel and the state says Analyzing.
    h.runner.run_all();
    h.runner.run_all();  // the job is not ready until its events are applied
    on_process(h.controller);
    h.apply_events();
    nothing_started("job is not ready");

    // Adding a folder selects its job, so the next on_process is about the empty one. Its scan
    // ends as Ready with no files, and the refusal comes from the empty plan and not from the
    // status.
    const JobId empty_job = add_and_scan(h, empty);
    on_process(h.controller);
    nothing_started("no usable MXF files");
    EXPECT_EQ(h.job(empty_job).status, JobStatus(job_status::Ready{}));

    // Back to the card's job, which adding the empty folder had deselected.
    on_select_job(h.store, 0);
    const auto names = planned_names(h);
    testing::write_file(card / names[0], "taken");
    on_process(h.controller);
    nothing_started("naming conflicts must be resolved");
    EXPECT_EQ(h.job(0).status, JobStatus(job_status::Ready{}));
    // Cleared so that the next refusal is due to the missing destination and not to this conflict.
    std::filesystem::remove(card / names[0]);

    set_in_place(h.controller, false);
    on_process(h.controller);
    nothing_started("choose a destination folder");
    set_in_place(h.controller, true);

    on_process(h.controller);
    EXPECT_EQ(h.runner.pending(), 1U);
}

// Both jobs write to the same destination and therefore to one history file. The guard goes by
// folder and not by job, so a run of the second job holds back the rollback of the first.
TEST_F(ControllerFlow, NoSecondProcessOrRollbackJobStartsOnAFolderWithAJobInFlight) {
    const auto dest = temp / "dest";
    const auto other_card = second_card();
    ControllerHarness h(load_initial_state(EffectContext{}));
    process_into(h, dest);

    const JobId first = add_and_scan(h, card);
    on_process(h.controller);
    h.run_jobs();
    ASSERT_EQ(h.job(first).status, JobStatus(job_status::Done{}));

    const JobId second = add_and_scan(h, other_card);
    on_process(h.controller);
    ASSERT_EQ(h.runner.pending(), 1U);
    ASSERT_EQ(h.job(second).status, JobStatus(job_status::Processing{0, 0}));

    // The first job's rollback would rewrite the history the second job's run is writing.
    on_rollback_run(h.controller, first);
    // Still the one job of the second run: the rollback was turned away and not queued for later.
    EXPECT_EQ(h.runner.pending(), 1U);

    h.run_jobs();
    ASSERT_EQ(h.job(second).status, JobStatus(job_status::Done{}));
    on_rollback_run(h.controller, first);
    // The same call is accepted once the second run has ended and released the folder.
    EXPECT_EQ(h.runner.pending(), 1U);
    h.run_jobs();
    // The rollback undoes every run of the folder's history: the second job's file too.
    EXPECT_EQ(h.job(first).message, "Rollback complete: 4 restored, 0 failed");
    const auto history = load_history(dest).value();
    // Undoing adds no run to the history; it changes the status of the entries in the two runs
    // that are there. The first job's run is at index 0 and the second's at index 1.
    ASSERT_EQ(history.runs.size(), 2U);
    EXPECT_EQ(history.runs[1].entries.at(0).status, RollbackStatus::RolledBack);
}

TEST_F(ControllerFlow, TheCardsRollbackUndoesItsOwnRunAndLaterOnesButNotEarlierOnes) {
    // Two jobs copy into one destination, whose history then holds both runs. The second card's
    // "Rollback" leaves the first job's run alone; the first card's undoes its run (and the second's,
    // already undone).
    const auto dest = temp / "dest";
    const auto other_card = second_card();
    ControllerHarness h(load_initial_state(EffectContext{}));
    process_into(h, dest);
    const JobId first = add_and_scan(h, card);
    on_process(h.controller);
    h.run_jobs();
    const JobId second = add_and_scan(h, other_card);
    on_process(h.controller);
    h.run_jobs();
    ASSERT_EQ(h.job(second).status, JobStatus(job_status::Done{}));
    ASSERT_EQ(load_history(dest).value().runs.size(), 2U);

    on_rollback_run(h.controller, second);
    h.run_jobs();
    // One file, from the second card. If the earlier run were undone as well, the count would be 1
    // + 3 = 4.
    EXPECT_EQ(h.job(second).message, "Rollback complete: 1 restored, 0 failed");
    auto history = load_history(dest).value();
    EXPECT_EQ(count_entries(history.runs.at(0), RollbackStatus::Done), 3U);
    EXPECT_EQ(count_entries(history.runs.at(1), RollbackStatus::RolledBack), 1U);
    EXPECT_EQ(testing::file_names(dest).size(), 4U);  // the first job's three copies and the history

    on_rollback_run(h.controller, first);
    h.run_jobs();
    // 3 and not 4: the later run is within reach of this rollback too, but its single entry was
    // undone before and is not counted again.
    EXPECT_EQ(h.job(first).message, "Rollback complete: 3 restored, 0 failed");
    EXPECT_EQ(testing::file_names(dest), std::vector<std::string>{"rollback.ovik"});
}

TEST_F(ControllerFlow, AJobOfTwoFoldersRenamedInPlaceIsUndoneInBothByItsCardAndByTheDialog) {
    // The run in place records both folders' renames in the first folder's history. The card's
    // Rollback, and the rollback dialog of a job of both folders, undo them in both.
    const auto other_card = second_card();
    // Taken before the run, since the second card is not one of the fixture's own lists. The check
    // for a difference after the run makes sure that finding these names again means something.
    const auto other_names = testing::file_names(other_card);
    ControllerHarness h(load_initial_state(EffectContext{}));
    add_source_folder(h.controller, {card, other_card});
    const JobId job = h.state().jobs.back().id;
    h.run_jobs();
    on_process(h.controller);
    h.run_jobs();
    ASSERT_EQ(h.job(job).status, JobStatus(job_status::Done{}));
    ASSERT_NE(testing::file_names(other_card), other_names);

    on_rollback_run(h.controller, job);
    h.run_jobs();
    EXPECT_EQ(h.job(job).message, "Rollback complete: 4 restored, 0 failed");
    EXPECT_EQ(testing::file_names(card), with_history(card_files));
    // An exact match, without a history file: the second folder's rename is recorded in the first
    // folder and leaves nothing extra here.
    EXPECT_EQ(testing::file_names(other_card), other_names);

    // Renamed again by a job of both folders, then dropped again together and rolled back to the
    // names before that run.
    add_source_folder(h.controller, {card, other_card});
    // The card now has a history, so adding the folders opened the dialog and no scan has started.
    // Skipping it starts the scan that on_process needs.
    skip_rollback(h.controller);
    h.run_jobs();
    on_process(h.controller);
    h.run_jobs();
    ASSERT_NE(testing::file_names(other_card), other_names);
    add_source_folder(h.controller, {card, other_card});
    const JobId again = h.state().jobs.back().id;
    ASSERT_TRUE(h.state().rollback_dialog.has_value());
    // The first number picks the folder in the dialog and the second the point within it, both
    // counted from 0. The history has two runs by now, so 1 is the last index.
    on_pick_rollback_point(h.store, 0, 1);
    start_rollback(h.controller);
    h.run_jobs();
    // These are the 3 + 1 files of the second run. The entries of the first were rolled back
    // earlier and add nothing.
    EXPECT_EQ(h.job(again).message, "Rollback complete: 4 restored, 0 failed");
    EXPECT_EQ(testing::file_names(card), with_history(card_files));
    EXPECT_EQ(testing::file_names(other_card), other_names);
}

// Covers the three kinds of job that can be refused a start: scan, run and history load. The
// failure is in the state as soon as the action returns, with no call to run_jobs(), so nothing is
// left looking busy.
TEST_F(ControllerFlow, AJobThatCannotStartEndsWithItsFinalEventAndCanBeRemoved) {
    ControllerHarness h(load_initial_state(EffectContext{}));
    h.runner.refuse_next("Resource temporarily unavailable");
    add_source_folder(h.controller, {card});
    EXPECT_EQ(h.job(0).status,
              JobStatus(job_status::Failed{"Background job could not start: Resource temporarily unavailable"}));

    const JobId id = add_and_scan(h, card);
    h.runner.refuse_next("no threads");
    on_process(h.controller);
    EXPECT_EQ(h.job(id).status, JobStatus(job_status::Failed{"Background job could not start: no threads"}));
    // The mark is released although the job never ran; otherwise the folder would stay closed to
    // later runs.
    EXPECT_TRUE(h.state().run_folders_in_flight.empty());
    EXPECT_EQ(testing::file_names(card), sorted(card_files));
    on_remove_job(h.store, id);
    EXPECT_EQ(find_job(h.state(), id), nullptr);

    // A named project is needed here, because the default one loads no history and would not reach
    // the refusal.
    select_project(*h.store.write(), "Show A", h.controller.effects);
    h.runner.refuse_next("no threads");
    reload_project_history(h.controller);
    // A flag left set would block later loads, since a reload starts nothing while one is loading.
    EXPECT_FALSE(h.state().history_loading);
}

TEST_F(ControllerFlow, AProcessingJobCannotBeRemovedAndNumbersAreNeverReused) {
    ControllerHarness h(load_initial_state(EffectContext{}));
    const JobId first = add_and_scan(h, card);
    on_process(h.controller);
    on_remove_job(h.store, first);
    EXPECT_NE(find_job(h.state(), first), nullptr);
    h.run_jobs();
    on_remove_job(h.store, first);
    EXPECT_EQ(find_job(h.state(), first), nullptr);
    // The list is empty at this point, so a number derived from its length would come out as the
    // removed job's. The folder does not exist, which does not keep the job from being added.
    add_source_folder(h.controller, {temp / "elsewhere"});
    EXPECT_EQ(h.state().jobs.back().id, first + 1);
}

// Prepares two folders that each have a history of their own, then adds them in a second harness
// and answers the two dialogs differently: the first is rolled back, the second keeps its names.
TEST_F(ControllerFlow, AddingFoldersWithRenameHistoryOpensTheRollbackDialogAndQueuesTheRest) {
    const auto second_card = temp / "second";
    testing::copy_fixtures(testing::core_fixtures_folder(), second_card, {"DNXHR_HQ_25.V01.0A1B2C03.mxf"});
    ControllerHarness h(load_initial_state(EffectContext{}));
    for (const auto& folder : {card, second_card}) {
        add_and_scan(h, folder);
        on_process(h.controller);
        h.run_jobs();
    }
    const auto renamed = testing::file_names(card);
    const auto renamed_second = testing::file_names(second_card);
    {
        auto connection = memory();
        ASSERT_TRUE(set_last_project(connection, std::nullopt).has_value());
    }
    // A fresh start of the program: no memory of the folders but the project memory.
    ControllerHarness fresh(load_initial_state(EffectContext{}));
    add_source_folder(fresh.controller, {card, temp / "no-history"});
    add_source_folder(fresh.controller, {second_card});
    // Neither job is scanned yet. Both wait for an answer, since a rollback would change the names
    // that a scan reads.
    EXPECT_EQ(fresh.runner.pending(), 0U);
    EXPECT_EQ(fresh.job(0).status, JobStatus(job_status::RollbackFileFound{}));
    EXPECT_EQ(fresh.job(1).status, JobStatus(job_status::RollbackFileFound{}));
    EXPECT_FALSE(fresh.state().check_new_media);
    ASSERT_TRUE(fresh.state().rollback_dialog.has_value());
    const auto& dialog = *fresh.state().rollback_dialog;
    EXPECT_EQ(dialog.job_id, 0U);
    // One dialog is shown at a time; the second job waits behind the first by its number.
    EXPECT_EQ(dialog.queued_jobs, std::vector<JobId>{1});
    // The job has two folders, but the dialog lists the one with a history.
    ASSERT_EQ(dialog.folders.size(), 1U);
    EXPECT_EQ(dialog.folders[0].folder, card);
    EXPECT_EQ(dialog.folders[0].points.size(), 1U);
    {
        auto connection = memory();
        // The folder without a history is left out of the dialog but still recorded in the project
        // memory.
        const auto folders = list_project_folders(connection, "_default").value();
        EXPECT_NE(std::find(folders.begin(), folders.end(), temp / "no-history"), folders.end());
    }

    start_rollback(fresh.controller);  // "Roll Back" for the first job; the second one's dialog opens
    ASSERT_TRUE(fresh.state().rollback_dialog.has_value());
    EXPECT_EQ(fresh.state().rollback_dialog->job_id, 1U);
    EXPECT_TRUE(fresh.state().rollback_dialog->queued_jobs.empty());
    fresh.run_jobs();
    EXPECT_EQ(fresh.job(0).message, "Rollback complete: 3 restored, 0 failed");
    EXPECT_EQ(fresh.job(0).status, JobStatus(job_status::Ready{}));  // rolled back, then scanned again
    // Three files from the card; the folder that does not exist adds none and does not make the
    // scan fail.
    EXPECT_EQ(fresh.job(0).scan->files.size(), 3U);
    EXPECT_EQ(testing::file_names(card), with_history(card_files));

    skip_rollback(fresh.controller);  // "Continue" for the second job: its names stay
    EXPECT_FALSE(fresh.state().rollback_dialog.has_value());
    EXPECT_EQ(fresh.job(1).status, JobStatus(job_status::Analyzing{0, 0}));
    fresh.run_jobs();
    EXPECT_EQ(fresh.job(1).status, JobStatus(job_status::Ready{}));
    EXPECT_EQ(testing::file_names(second_card), renamed_second);
    // The first card's listing did change, so the rollback above was not an empty success.
    EXPECT_NE(renamed, testing::file_names(card));

    skip_rollback(fresh.controller);  // no dialog open: nothing starts
    EXPECT_EQ(fresh.runner.pending(), 0U);
}

TEST_F(ControllerFlow, DontRollBackKeepsTheNamesAndStillRescans) {
    ControllerHarness h(load_initial_state(EffectContext{}));
    add_and_scan(h, card);
    on_process(h.controller);
    h.run_jobs();
    const auto renamed = testing::file_names(card);

    add_source_folder(h.controller, {card});
    const JobId id = h.state().jobs.back().id;
    // Turns down the rollback for the dialog's first folder. start_rollback still queues a job,
    // which undoes nothing and goes on to the scan.
    on_pick_no_rollback(h.store, 0);
    start_rollback(h.controller);
    h.run_jobs();
    // The message outlives the scan that follows, so the user can still read it when the job is
    // Ready.
    EXPECT_EQ(h.job(id).message, "No rollback \u2014 keeping current names");
    EXPECT_EQ(h.job(id).status, JobStatus(job_status::Ready{}));
    EXPECT_EQ(testing::file_names(card), renamed);
}

TEST_F(ControllerFlow, TheRollbackDialogWaitsWhileAJobIsWritingTheFoldersHistory) {
    ControllerHarness h(load_initial_state(EffectContext{}));
    const JobId first = add_and_scan(h, card);
    on_process(h.controller);
    h.run_jobs();
    ASSERT_EQ(h.job(first).status, JobStatus(job_status::Done{}));

    add_source_folder(h.controller, {card});
    const JobId again = h.state().jobs.back().id;
    ASSERT_TRUE(h.state().rollback_dialog.has_value());
    // The order matters: the dialog has already read the history, and this rollback then changes
    // it underneath.
    on_rollback_run(h.controller, first);  // the Processed side's rollback of the same folder
    ASSERT_EQ(h.runner.pending(), 1U);

    start_rollback(h.controller);  // refused: the dialog stays for later
    EXPECT_EQ(h.runner.pending(), 1U);
    ASSERT_TRUE(h.state().rollback_dialog.has_value());
    EXPECT_EQ(h.state().rollback_dialog->job_id, again);

    h.run_jobs();
    // The folder is free again, so this call is accepted and closes the dialog. Whether the
    // history is still the one shown is settled later, when the job runs.
    start_rollback(h.controller);
    EXPECT_FALSE(h.state().rollback_dialog.has_value());
    h.run_jobs();
    // The other rollback changed the history the dialog showed: nothing is undone on what the user
    // no longer sees, and the dialog shows the history as it is now, the run undone already.
    EXPECT_EQ(h.job(again).status, JobStatus(job_status::RollbackFileFound{}));
    EXPECT_EQ(h.job(again).message, "No rollback \u2014 keeping current names \u2014 nothing was undone in " +
                                        card.string() + ": its rollback history changed after the dialog showed it");
    ASSERT_TRUE(h.state().rollback_dialog.has_value());
    EXPECT_EQ(h.state().rollback_dialog->job_id, again);
    // The run is still listed as a point, with none of its entries left to undo.
    EXPECT_EQ(h.state().rollback_dialog->folders.at(0).points.at(0).undoable, 0U);
    skip_rollback(h.controller);
    h.run_jobs();
    EXPECT_EQ(h.job(again).status, JobStatus(job_status::Ready{}));
    // The original names come from the rollback on the Processed side; the dialog's own job undid
    // nothing.
    EXPECT_EQ(testing::file_names(card), with_history(card_files));
}

TEST_F(ControllerFlow, TheRootStateIsLoadedOnceAndTheEventLoopEndsWithTheLastSender) {
    {
        auto connection = memory();
        // Stored before the state exists, so that finding "STORED" later shows it was loaded from
        // the database.
        ProjectSettings row;
        row.prefix = "STORED";
        ASSERT_TRUE(save_project_settings(connection, "_default", row).has_value());
    }
    std::unique_ptr<AppStore> slot;
    AppStore& store = provide_app_state(slot, EffectContext{});
    EXPECT_EQ(store.read().settings.prefix, "STORED");
    store.write()->settings.prefix = "EDITED";
    // The slot is filled, so the same store comes back. Loading again would replace "EDITED" with
    // the stored prefix.
    EXPECT_EQ(&provide_app_state(slot, EffectContext{}), &store);
    EXPECT_EQ(store.read().settings.prefix, "EDITED");

    auto [sender, receiver] = event_channel::channel<JobEvent>();
    job_runner::ThreadRunner runner;
    {
        // The sender is moved in, so it goes away with the controller at the end of this block and
        // the scan's thread holds the last one. A copy kept in this scope would keep the channel
        // open and the loop below would not return.
        Controller controller{store, std::move(sender), runner};
        add_source_folder(controller, {card});
    }
    run_job_event_loop(store, receiver);  // returns once the scan's thread has dropped its sender
    EXPECT_EQ(store.read().jobs.at(0).status, JobStatus(job_status::Ready{}));
}

TEST_F(ControllerFlow, SwitchingProjectsAndSavingSettingsOnEveryEdit) {
    ControllerHarness h(load_initial_state(EffectContext{}));
    // The write guard is a temporary that lives to the end of the statement, so the setters below
    // can take their own.
    select_project(*h.store.write(), "Show A", h.controller.effects);
    // Reads the database afresh at each call. The result is empty for a project whose settings
    // have not been saved.
    auto stored = [&](const std::string& project) {
        auto connection = memory();
        return load_project_settings(connection, project).value();
    };
    set_prefix(h.controller, "S");
    EXPECT_EQ(stored("Show A")->prefix, "S");
    set_prefix(h.controller, "SH");
    EXPECT_EQ(stored("Show A")->prefix, "SH");
    set_naming_mode(h.controller, NamingMode::Variables);
    set_pattern(h.controller, "{prefix}_{track}");
    set_res_marker(h.controller, false);
    set_use_audio_labels(h.controller, true);
    set_in_place(h.controller, false);
    set_operation(h.controller, RunOperation::Move);
    {
        // The block releases the write guard before set_slash_mode needs the store.
        auto state = h.store.write();
        state->settings.slash_remembered = true;
    }
    set_slash_mode(h.controller, SlashMode::Left);
    // Choosing a slash mode by hand clears the flag set just above, and the cleared flag is what
    // gets saved.
    EXPECT_FALSE(stored("Show A")->slash_remembered);
    set_slash_separator(h.controller, "+");
    set_destination(h.store, temp.path());
    const auto row = *stored("Show A");
    // Compares the whole row with the state. The values checked after it are written out, because
    // two sides that both missed an edit would still be equal.
    EXPECT_EQ(row, to_project_settings(h.state().settings));
    EXPECT_EQ(row.mode, NamingMode::Variables);
    EXPECT_EQ(row.slash_separator, "+");
    // The edits went to the selected project; the default one has no row until it is edited
    // further down.
    EXPECT_FALSE(stored("_default").has_value());

    select_project(*h.store.write(), std::nullopt, h.controller.effects);
    EXPECT_EQ(h.state().settings.prefix, "");
    // The prefix belongs to the project and goes blank on the switch, whereas the destination is
    // carried over.
    EXPECT_EQ(h.state().settings.destination, temp.path());
    set_prefix(h.controller, "D");
    EXPECT_EQ(stored("_default")->prefix, "D");
    // Editing the default project left the other project's row as it was.
    EXPECT_EQ(stored("Show A")->prefix, "SH");

    // The next start restores nothing but the default project, which was selected last.
    EXPECT_FALSE(load_initial_state(EffectContext{}).current_project.has_value());
    select_project(*h.store.write(), "Show A", h.controller.effects);
    EXPECT_EQ(load_initial_state(EffectContext{}).current_project, "Show A");
    EXPECT_EQ(load_initial_state(EffectContext{}).settings.prefix, "SH");
}

TEST_F(ControllerFlow, TheRunHistoryOfAProjectLoadsOnceAndReloadsAfterARun) {
    ControllerHarness h(load_initial_state(EffectContext{}));
    reload_project_history(h.controller);  // the default project without a name keeps no history
    EXPECT_EQ(h.runner.pending(), 0U);

    select_project(*h.store.write(), "Show A", h.controller.effects);
    const JobId id = add_and_scan(h, card);
    on_process(h.controller);
    h.run_jobs();
    ASSERT_EQ(h.job(id).status, JobStatus(job_status::Done{}));

    reload_project_history(h.controller);
    EXPECT_TRUE(h.state().history_loading);
    // Turned away by the loading flag, so one job is pending and not two.
    reload_project_history(h.controller);
    EXPECT_EQ(h.runner.pending(), 1U);
    h.run_jobs();
    EXPECT_FALSE(h.state().history_loading);
    ASSERT_TRUE(h.state().history.has_value());
    EXPECT_EQ(h.state().history->project, "Show A");
    ASSERT_EQ(h.state().history->entries.size(), 1U);
    const auto& entry = h.state().history->entries[0];
    EXPECT_EQ(entry.folder, card);
    // No operation was set in this test: a run in place is recorded as a move.
    EXPECT_EQ(entry.operation, RunOperation::Move);
    EXPECT_EQ(entry.outcome, "Done");
    EXPECT_EQ(entry.done_count, 3U);
    // The history is in the state already, so nothing is queued. It takes a change such as the
    // rollback below to drop it and make a reload do work.
    reload_project_history(h.controller);
    EXPECT_EQ(h.runner.pending(), 0U);

    on_rollback_run(h.controller, id);
    h.run_jobs();
    EXPECT_FALSE(h.state().history.has_value());  // stale after the rollback
    reload_project_history(h.controller);
    h.run_jobs();
    // The same single run as before with a new outcome; the rollback does not appear as an entry
    // of its own at this index.
    EXPECT_EQ(h.state().history->entries.at(0).outcome, "RolledBack");
}

TEST_F(ControllerFlow, RealThreadsReportThroughTheChannelAndWakeTheLoop) {
    auto [sender, receiver] = event_channel::channel<JobEvent>();
    AppStore store(load_initial_state(EffectContext{}));
    job_runner::ThreadRunner runner;
    // The sender is copied, so this scope keeps one and the channel stays open. The loop below
    // therefore ends on the job's status and not on a closed channel.
    Controller controller{store, sender, runner};
    // Shared with the wake function: the scan's thread may still be firing it after its last
    // event has been received and this test has returned.
    auto wakes = std::make_shared<std::atomic<int>>(0);
    // Set before the folder is added, so the first event of the scan already fires it.
    receiver.set_wake([wakes] { ++*wakes; });
    int rerenders = 0;
    // Subscribed after the store was built, so counting starts with the write that adds the job.
    store.subscribe([&] { ++rerenders; });

    add_source_folder(controller, {card});
    while (!status_is<job_status::Ready>(store.read().jobs.at(0).status)) {
        auto event = receiver.recv();
        ASSERT_TRUE(event.has_value());
        apply_job_event(store, std::move(*event));
    }
    EXPECT_EQ(store.read().jobs[0].scan->files.size(), 3U);
    // A job sends one event after another, so the wakes of all but the last event have fired by
    // the time the last event is received.
    EXPECT_GE(wakes->load(), 3);
    EXPECT_EQ(rerenders, 5);  // the add, three progress events and the finish: one re-render each
}

}  // namespace
}  // namespace ovik
