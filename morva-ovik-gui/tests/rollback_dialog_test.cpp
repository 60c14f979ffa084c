// The rollback dialog's road through the controller on copies of the MXF fixtures: dropping a
// folder with rename history again, choosing a point, rolling back, rescanning, a queue of jobs
// behind the dialog, and "Don't roll back".

#include <gtest/gtest.h>

#include "memory/mod.hpp"
#include "projects/project_selection.hpp"
#include "rollback/history_files.hpp"
#include "rollback/history_io.hpp"
#include "rollback/rollback_dialog_actions.hpp"
#include "support/controller_harness.hpp"
#include "support/project_memory_test.hpp"

namespace ovik {
namespace {

using testing::ControllerHarness;
using testing::MemoryDbScope;
using testing::ScratchFolder;

// The names the fixtures are copied under. A renamed folder that shows one of them again has had
// its rename undone.
const std::string dnxhr = "DNXHR_HQ_25.V01.0A1B2C03.mxf";
const std::string prores = "PRORES_HQ_2997NDF.V01.0A1B2C04.mxf";

class RollbackDialogFlow : public ::testing::Test {
protected:
    // The new names depend on the prefix, so runs with different prefixes give different names and
    // each run really renames.
    RollbackDialogFlow() {
        set_naming_mode(h.controller, NamingMode::Variables);
        set_pattern(h.controller, "{prefix}_{track}");
    }
    // Scans the folder as a new job and renames its files in place with the prefix; returns the
    // folder's names after the run (the history file left out).
    std::vector<std::string> rename_with(const std::filesystem::path& folder, const std::string& prefix) {
        set_prefix(h.controller, prefix);
        add_source_folder(h.controller, {folder});
        const JobId id = h.state().jobs.back().id;
        // A folder that was renamed before opens the dialog, and its job would wait there without
        // being scanned. Skipping keeps the current names and lets the scan start.
        if (h.state().rollback_dialog) skip_rollback(h.controller);
        h.run_jobs();
        EXPECT_EQ(h.job(id).status, JobStatus(job_status::Ready{}));
        on_process(h.controller);
        h.run_jobs();
        EXPECT_EQ(h.job(id).status, JobStatus(job_status::Done{}));
        return names(folder);
    }
    static std::vector<std::string> names(const std::filesystem::path& folder) {
        auto all = testing::file_names(folder);
        // Each run leaves its history file in the folder, which would get in the way when names
        // are compared.
        std::erase(all, "rollback.ovik");
        return all;
    }
    // Adds the folders as one job and runs nothing, so a test can look at the dialog before any
    // queued work is done.
    JobId drop(const std::vector<std::filesystem::path>& folders) {
        add_source_folder(h.controller, folders);
        return h.state().jobs.back().id;
    }

    // The order of these members matters: the memory lives in the scratch folder, and the
    // controller's first state is loaded from that memory. They are destroyed in reverse, so the
    // folder goes last.
    ScratchFolder temp;
    MemoryDbScope db{temp.path()};
    ControllerHarness h{load_initial_state(EffectContext{})};
};

// One file is renamed three times, giving three points with the oldest first. Point 0 is chosen at
// the start and would bring back the fixture's own name.
TEST_F(RollbackDialogFlow, APointUndoesItsRunAndEveryLaterOneThenTheJobIsScannedAgain) {
    const auto card = temp / "card";
    testing::copy_fixtures(testing::core_fixtures_folder(), card, {dnxhr});
    const auto after_first = rename_with(card, "R1");
    rename_with(card, "R2");
    const auto after_third = rename_with(card, "R3");
    ASSERT_NE(after_first, after_third);

    const JobId id = drop({card});
    EXPECT_EQ(h.job(id).status, JobStatus(job_status::RollbackFileFound{}));
    ASSERT_TRUE(h.state().rollback_dialog.has_value());
    const auto& folder = h.state().rollback_dialog->folders.at(0);
    ASSERT_EQ(folder.points.size(), 3U);
    EXPECT_EQ(folder.chosen, 0U);
    EXPECT_EQ(folder.points[0].example_before, dnxhr);
    EXPECT_EQ(folder.points[2].example_after, after_third.at(0));
    EXPECT_EQ(folder.points[1].files, 1U);
    EXPECT_EQ(folder.points[1].undoable, 1U);

    // Folder 0, point 1: the second and third runs are undone. That counts as 2 restored for a
    // single file, which ends with the name the first run gave it.
    on_pick_rollback_point(h.store, 0, 1);
    start_rollback(h.controller);
    EXPECT_FALSE(h.state().rollback_dialog.has_value());
    EXPECT_EQ(h.job(id).status, JobStatus(job_status::RollbackFileFound{}));  // until its events arrive
    h.run_jobs();
    EXPECT_EQ(h.job(id).message, "Rollback complete: 2 restored, 0 failed");
    EXPECT_EQ(h.job(id).status, JobStatus(job_status::Ready{}));
    EXPECT_EQ(names(card), after_first);
    // The scan has to come after the rollback, or it would list the name that has just been
    // undone.
    EXPECT_EQ(h.job(id).scan->files.at(0).file_name, after_first.at(0));
}

TEST_F(RollbackDialogFlow, OnlyTheFolderWithHistoryIsOfferedAndBothAreScannedAfterwards) {
    const auto renamed = temp / "renamed";
    const auto fresh = temp / "fresh";
    testing::copy_fixtures(testing::core_fixtures_folder(), renamed, {dnxhr});
    testing::copy_fixtures(testing::core_fixtures_folder(), fresh, {prores});
    rename_with(renamed, "R1");

    // The folder with history is dropped second but is entry 0 of the dialog, so positions there
    // are not positions in the job's folder list.
    const JobId id = drop({fresh, renamed});
    ASSERT_TRUE(h.state().rollback_dialog.has_value());
    ASSERT_EQ(h.state().rollback_dialog->folders.size(), 1U);
    EXPECT_EQ(h.state().rollback_dialog->folders[0].folder, renamed);
    start_rollback(h.controller);
    h.run_jobs();
    EXPECT_EQ(h.job(id).message, "Rollback complete: 1 restored, 0 failed");
    EXPECT_EQ(names(renamed), std::vector<std::string>{dnxhr});
    EXPECT_EQ(names(fresh), std::vector<std::string>{prores});
    // The rollback touches one folder, but the scan afterwards covers the whole job, one file from
    // each.
    EXPECT_EQ(h.job(id).scan->files.size(), 2U);
}

TEST_F(RollbackDialogFlow, ADroppedFolderThatCannotBeRememberedIsLoggedAndStillOffered) {
    const auto card = temp / "card";
    testing::copy_fixtures(testing::core_fixtures_folder(), card, {dnxhr});
    rename_with(card, "R1");
    {
        auto connection = open_memory();
        ASSERT_TRUE(connection.has_value());
        // Refused only after the rename, so the log captured below is about the drop alone.
        testing::refuse_writes_to(*connection, "project_folders");
    }
    ::testing::internal::CaptureStderr();
    drop({card});
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("ovik: could not remember the folder " + card.string() + " for the project _default: "),
              std::string::npos)
        << log;
    ASSERT_TRUE(h.state().rollback_dialog.has_value());
    EXPECT_EQ(h.state().rollback_dialog->folders[0].folder, card);
}

TEST_F(RollbackDialogFlow, AFolderWhoseHistoryBreaksIsTheMessageAndTheOthersStillRollBack) {
    const auto broken = temp / "broken";
    const auto good = temp / "good";
    testing::copy_fixtures(testing::core_fixtures_folder(), broken, {dnxhr});
    testing::copy_fixtures(testing::core_fixtures_folder(), good, {prores});
    rename_with(broken, "R1");
    rename_with(good, "R1");
    const JobId id = drop({broken, good});
    ASSERT_EQ(h.state().rollback_dialog->folders.size(), 2U);
    // Broken after the dialog has opened with both folders, so the failure only turns up when the
    // rollback itself reads the history. The other folder is still undone and the job still ends
    // up scanned.
    testing::write_file(broken / "rollback.ovik", "{ not json");
    start_rollback(h.controller);
    h.run_jobs();
    ASSERT_TRUE(h.job(id).message.has_value());
    EXPECT_TRUE(h.job(id).message->starts_with("Rollback failed: " + broken.string() + ": JSON parsing error: "))
        << *h.job(id).message;
    EXPECT_EQ(h.job(id).status, JobStatus(job_status::Ready{}));
    EXPECT_EQ(names(good), std::vector<std::string>{prores});
}

TEST_F(RollbackDialogFlow, AFolderWhoseHistoryIsRefusedIsNamedInTheDialogWithTheReason) {
    // A history too large to read: the folder is not passed over as one without history, the dialog
    // says which folder and why, and "Roll Back" still undoes the job's other folder.
    const auto refused = temp / "refused";
    const auto good = temp / "good";
    testing::copy_fixtures(testing::core_fixtures_folder(), refused, {dnxhr});
    testing::copy_fixtures(testing::core_fixtures_folder(), good, {prores});
    rename_with(good, "R1");
    testing::write_file(refused / "rollback.ovik", "");
    // Growing the empty file gives it the first size over the limit without writing its content.
    std::filesystem::resize_file(refused / "rollback.ovik", max_history_bytes + 1);

    const JobId alone = drop({refused});
    EXPECT_EQ(h.job(alone).status, JobStatus(job_status::RollbackFileFound{}));
    ASSERT_TRUE(h.state().rollback_dialog.has_value());
    // The entry expected for a refused history: no points, and the reason as text. It is compared
    // as a whole, so a pick on it must not change anything.
    const RollbackFolder named{std::nullopt, refused, {},
                               "IO error: " + (refused / "rollback.ovik").string() +
                                   " holds more than 128 MiB of rollback history: move it out of the folder (the "
                                   "runs it holds can then no longer be undone)",
                               identity_of(refused)};
    EXPECT_EQ(h.state().rollback_dialog->folders, std::vector<RollbackFolder>{named});
    on_pick_rollback_point(h.store, 0, 0);  // it has no point to pick
    EXPECT_EQ(h.state().rollback_dialog->folders, std::vector<RollbackFolder>{named});
    // Continuing works without any point to choose, and the job is then scanned like any other.
    skip_rollback(h.controller);
    h.run_jobs();
    EXPECT_EQ(h.job(alone).status, JobStatus(job_status::Ready{}));

    const JobId both = drop({refused, good});
    ASSERT_EQ(h.state().rollback_dialog->folders.size(), 2U);
    EXPECT_EQ(h.state().rollback_dialog->folders[0], named);
    start_rollback(h.controller);
    h.run_jobs();
    // The refused folder is passed over and not counted as a failure; its file keeps its name.
    EXPECT_EQ(h.job(both).message, "Rollback complete: 1 restored, 0 failed");
    EXPECT_EQ(names(good), std::vector<std::string>{prores});
    EXPECT_EQ(names(refused), std::vector<std::string>{dnxhr});
}

TEST_F(RollbackDialogFlow, DontRollBackOnEveryFolderKeepsTheNamesAndScans) {
    const auto card = temp / "card";
    testing::copy_fixtures(testing::core_fixtures_folder(), card, {dnxhr});
    const auto renamed = rename_with(card, "R1");
    const JobId id = drop({card});
    on_pick_no_rollback(h.store, 0);
    on_pick_no_rollback(h.store, 7);  // no such folder: nothing changes
    // Starting with every folder declined is still a valid choice: nothing is undone, the message
    // says so, and the scan follows.
    start_rollback(h.controller);
    h.run_jobs();
    EXPECT_EQ(h.job(id).message, "No rollback \u2014 keeping current names");
    EXPECT_EQ(h.job(id).status, JobStatus(job_status::Ready{}));
    EXPECT_EQ(names(card), renamed);
    // Declining does not use up the history, so the run can still be offered another time.
    EXPECT_EQ(load_history(card).value().runs.size(), 1U);
}

TEST_F(RollbackDialogFlow, TheQueueOpensTheNextJobWithHistoryAndScansEveryJobPassedOver) {
    std::vector<std::filesystem::path> cards;
    for (const char* name : {"a", "b", "c", "d"}) {
        cards.push_back(temp / name);
        testing::copy_fixtures(testing::core_fixtures_folder(), cards.back(), {dnxhr});
        // All folders are renamed before the first drop, because renaming skips a dialog that is
        // open.
        rename_with(cards.back(), "R1");
    }
    const JobId shown = drop({cards[0]});
    const JobId lost_history = drop({cards[1]});
    const JobId removed = drop({cards[2]});
    const JobId next = drop({cards[3]});
    // Only the first job is shown; the others wait in the order they were dropped. None of the
    // four is scanned while the dialog is open.
    ASSERT_EQ(h.state().rollback_dialog->queued_jobs, (std::vector<JobId>{lost_history, removed, next}));
    EXPECT_EQ(h.runner.pending(), 0U);

    // The second job loses its history and the third is removed while they wait, so moving on has
    // to look at each queued job anew instead of opening the next in line.
    std::filesystem::remove(cards[1] / "rollback.ovik");
    on_remove_job(h.store, removed);
    skip_rollback(h.controller);  // "Continue" on the shown job
    ASSERT_TRUE(h.state().rollback_dialog.has_value());
    EXPECT_EQ(h.state().rollback_dialog->job_id, next);
    EXPECT_TRUE(h.state().rollback_dialog->queued_jobs.empty());
    // The job whose folder lost its history waits for no dialog: it is scanned like the shown one.
    EXPECT_EQ(h.job(lost_history).status, JobStatus(job_status::Analyzing{0, 0}));
    // One scan for the job that was shown and one for the job passed over. The removed job gets
    // none, and the last one waits for its dialog.
    EXPECT_EQ(h.runner.pending(), 2U);
    h.run_jobs();
    EXPECT_EQ(h.job(shown).status, JobStatus(job_status::Ready{}));
    EXPECT_EQ(h.job(lost_history).status, JobStatus(job_status::Ready{}));
    EXPECT_EQ(h.job(next).status, JobStatus(job_status::RollbackFileFound{}));

    start_rollback(h.controller);
    h.run_jobs();
    EXPECT_EQ(h.job(next).status, JobStatus(job_status::Ready{}));
    EXPECT_EQ(names(cards[3]), std::vector<std::string>{dnxhr});
}

TEST_F(RollbackDialogFlow, RollBackAlsoScansTheJobsItPassesOverAndNoDialogMeansNothing) {
    std::vector<std::filesystem::path> cards;
    for (const char* name : {"a", "b"}) {
        cards.push_back(temp / name);
        testing::copy_fixtures(testing::core_fixtures_folder(), cards.back(), {dnxhr});
        rename_with(cards.back(), "R1");
    }
    const JobId shown = drop({cards[0]});
    const JobId waiting = drop({cards[1]});
    // Leaves no other job with a history, so after this rollback the dialog has to close and not
    // reopen.
    std::filesystem::remove(cards[1] / "rollback.ovik");
    start_rollback(h.controller);
    EXPECT_FALSE(h.state().rollback_dialog.has_value());
    h.run_jobs();
    EXPECT_EQ(h.job(shown).status, JobStatus(job_status::Ready{}));
    EXPECT_EQ(h.job(waiting).status, JobStatus(job_status::Ready{}));

    // With no dialog open, both calls still complete one store write each, hence the 2, but they
    // queue no work and leave the job as it was.
    const auto writes = h.store.completed_writes();
    skip_rollback(h.controller);
    start_rollback(h.controller);
    EXPECT_EQ(h.runner.pending(), 0U);
    EXPECT_EQ(h.store.completed_writes(), writes + 2);
    EXPECT_EQ(h.job(shown).status, JobStatus(job_status::Ready{}));
}

TEST_F(RollbackDialogFlow, ContinueOnARemovedJobScansNothingAndOpensTheNextDialog) {
    std::vector<std::filesystem::path> cards;
    for (const char* name : {"a", "b"}) {
        cards.push_back(temp / name);
        testing::copy_fixtures(testing::core_fixtures_folder(), cards.back(), {dnxhr});
        rename_with(cards.back(), "R1");
    }
    const JobId shown = drop({cards[0]});
    const JobId next = drop({cards[1]});
    // Removing the job leaves its dialog open, so Continue arrives for a job that no longer
    // exists. It must not scan anything and still has to bring up the next job.
    on_remove_job(h.store, shown);
    skip_rollback(h.controller);
    EXPECT_EQ(h.state().rollback_dialog->job_id, next);
    h.run_jobs();
    EXPECT_EQ(find_job(h.state(), shown), nullptr);
    EXPECT_EQ(h.job(next).status, JobStatus(job_status::RollbackFileFound{}));
}

TEST_F(RollbackDialogFlow, AnOutsideFolderIsChangedOnlyOnceTheUserAllowsItWhileTheChoiceOffersIt) {
    // A history written elsewhere: its run moved the files of S into the dropped folder D.
    const auto source = temp / "S";
    const auto destination = temp / "D";
    // Copied under its new name, as if the recorded run had already moved it here from S.
    testing::copy_fixtures(testing::core_fixtures_folder(), destination, {{dnxhr, "Moved.V01.0A1B2C03.mxf"}});
    std::filesystem::create_directories(source);
    const RollbackRecord moved{"2024-05-01T10:00:00Z", RunOperation::Move,
                               {RollbackEntry{source / dnxhr, destination / "Moved.V01.0A1B2C03.mxf",
                                              RollbackStatus::Done, std::nullopt}}};
    // A later run without entries, so that the second point reaches no folder outside D while the
    // first one, which covers both runs, reaches S.
    const RollbackRecord renamed{"2024-05-02T10:00:00Z", RunOperation::Move, {}};
    ASSERT_TRUE(save_history(destination, RollbackHistory{{moved, renamed}}).has_value());

    const JobId id = drop({destination});
    ASSERT_TRUE(h.state().rollback_dialog.has_value());
    // Reads the state anew at each call, because every toggle changes it.
    const auto allowed = [&] { return h.state().rollback_dialog->folders.at(0).allowed; };
    using Paths = std::vector<std::filesystem::path>;
    // Only a folder that the chosen point offers can be allowed; other paths are ignored.
    on_toggle_outside_folder(h.store, 0, temp / "never offered");
    EXPECT_EQ(allowed(), Paths{});
    on_toggle_outside_folder(h.store, 0, source);
    EXPECT_EQ(allowed(), Paths{source});
    on_toggle_outside_folder(h.store, 0, source);  // and off again
    EXPECT_EQ(allowed(), Paths{});
    // Under this point S is not on offer, so the toggle that follows does nothing, although the
    // same call worked a moment ago.
    on_pick_rollback_point(h.store, 0, 1);  // the later run alone names no other folder
    on_toggle_outside_folder(h.store, 0, source);
    EXPECT_EQ(allowed(), Paths{});
    on_toggle_outside_folder(h.store, 1, source);  // no such folder block
    // Going back to the first point offers S again, but it has to be allowed by a new toggle.
    on_pick_rollback_point(h.store, 0, 0);
    on_toggle_outside_folder(h.store, 0, source);
    EXPECT_EQ(allowed(), Paths{source});

    start_rollback(h.controller);
    h.run_jobs();
    EXPECT_EQ(h.job(id).message, "Rollback complete: 1 restored, 0 failed");
    // The file is back in the outside folder under its old name, which the permission for S made
    // possible.
    EXPECT_TRUE(std::filesystem::exists(source / dnxhr));
}

}  // namespace
}  // namespace ovik
