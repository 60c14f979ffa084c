// The Processed column's cards: which jobs get one, progress, results, banners, collapse, and the
// card's "Rollback" acting on the run's real rollback file, once at a time.

#include <gtest/gtest.h>

#include <algorithm>

#include "columns_harness.hpp"
#include "pipeline/path_text.hpp"
#include "rollback/history_files.hpp"
#include "support/gui_fixtures.hpp"

namespace ovik::ui {
namespace {

using testing::ColumnsHarness;
using testing::state_of;

SourceJob job_with(JobId id, JobStatus status, std::optional<RunReport> report = std::nullopt) {
    SourceJob job;
    job.id = id;
    job.folders = {"/media/card" + std::to_string(id)};
    job.status = std::move(status);
    job.report = std::move(report);
    return job;
}

std::vector<web_view::NodeId> cards(const ColumnsHarness& ui) { return ui.in(ui.column("Processed"), "job-card"); }

TEST(ProcessedColumn, NothingProcessedShowsTheHistoryAndTheEmptyText) {
    ColumnsHarness ui(state_of({job_with(0, job_status::Ready{}, RunReport{"/m/rollback.ovik"}),
                                job_with(1, job_status::Analyzing{}), job_with(2, job_status::RollbackFileFound{})}));
    EXPECT_TRUE(cards(ui).empty());  // even a Ready job that carries an earlier report
    EXPECT_EQ(ui.with_class("history-section").size(), 1U);
    EXPECT_EQ(ui.texts("processed-empty"), std::vector<std::string>{"Nothing processed yet.\nAnalyse a job, then hit "
                                                                    "Process \u2014 progress and results land here."});
}

TEST(ProcessedColumn, ProgressWidthsRoundHalvesToEven) {
    struct Case {
        std::uint64_t done, total;
        std::string width, line;
    };
    const std::vector<Case> cases = {
        {0, 0, "width: 0%;", "0 / 0 files"},
        {1, 8, "width: 12%;", "1 / 8 files"},   // 12.5 goes to the even 12
        {3, 8, "width: 38%;", "3 / 8 files"},   // 37.5 goes to the even 38
        {8, 8, "width: 100%;", "8 / 8 files"},
        {1, 3, "width: 33%;", "1 / 3 files"},
    };
    std::vector<SourceJob> jobs;
    for (std::size_t i = 0; i < cases.size(); ++i) jobs.push_back(job_with(i, job_status::Processing{cases[i].done, cases[i].total}));
    ColumnsHarness ui(state_of(std::move(jobs)));
    const auto fills = ui.with_class("progress-fill");
    ASSERT_EQ(fills.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(ui.attribute(fills[i], "style"), cases[i].width);
        EXPECT_EQ(ui.text(ui.in(cards(ui)[i], "summary-line").at(0)), cases[i].line);
    }
    EXPECT_EQ(ui.attribute(cards(ui)[0], "class"), "job-card processing");
    EXPECT_EQ(ui.text(ui.in(cards(ui)[1], "chip").at(0)), "Processing 1/8");
}

TEST(ProcessedColumn, FiftyOkRowsButTheFullCountsAndEveryFailedRow) {
    RunReport report{"/m/rollback.ovik", RunOperation::Copy};
    for (int i = 0; i < 120; ++i) {
        report.succeeded.emplace_back("/m/old" + std::to_string(i) + ".mxf", "/d/new" + std::to_string(i) + ".mxf");
    }
    report.failed = {{"/m/x.mxf", "Permission denied"}, {"/m/y.mxf", "No space left on device"}};
    report.problems = {"missing after run: /d/new3.mxf"};
    ColumnsHarness ui(state_of({job_with(0, job_status::Done{}, report)}));
    const auto card = cards(ui).at(0);
    EXPECT_EQ(ui.text(ui.in(card, "summary-line").at(0)), "120 succeeded \u00b7 2 failed");
    EXPECT_EQ(ui.in(card, "ok").size(), 50U);
    EXPECT_EQ(ui.in(card, "err").size(), 2U);
    const auto rows = ui.in(card, "result-row");
    EXPECT_EQ(ui.text(rows.at(0)), "\u2713old0.mxf \u2192 new0.mxf");
    EXPECT_EQ(ui.text(rows.at(51)), "\u2717/m/y.mxf: No space left on device");
    const auto amber = ui.in(card, "amber").at(0);
    EXPECT_EQ(ui.attribute(amber, "style"), "margin-top: 8px;");
    EXPECT_EQ(ui.text(amber), "Verification discrepanciesmissing after run: /d/new3.mxf");
    EXPECT_EQ(ui.texts("rollback-path"), std::vector<std::string>{"Rollback file: /m/rollback.ovik"});
    EXPECT_EQ(ui.doc().by_text("Rollback").size(), 1U);
}

TEST(ProcessedColumn, WhatEachFinishedStatusShows) {
    RunReport empty_run{"/m/rollback.ovik", RunOperation::Move};
    auto failed = job_with(2, job_status::Failed{"Failed to record the run: disk full"}, empty_run);
    auto rolled = job_with(1, job_status::RolledBack{}, empty_run);
    rolled.message = "Rollback complete: 3 restored, 0 failed";
    ColumnsHarness ui(state_of({job_with(0, job_status::Done{}, empty_run), rolled, failed,
                                job_with(3, job_status::Failed{"Invalid operation: rename (expected copy or move)"})}));
    const auto all = cards(ui);
    ASSERT_EQ(all.size(), 4U);
    // A run without entries: no summary, but its rollback file and, for Done, the button.
    EXPECT_TRUE(ui.in(all[0], "summary-line").empty());
    EXPECT_EQ(ui.in(all[0], "rollback-path").size(), 1U);
    EXPECT_EQ(ui.in(all[0], "result-actions").size(), 1U);
    // Rolled back: the message and the path, no button.
    EXPECT_EQ(ui.text(ui.in(all[1], "summary-line").at(0)), "Rollback complete: 3 restored, 0 failed");
    EXPECT_EQ(ui.in(all[1], "rollback-path").size(), 1U);
    EXPECT_TRUE(ui.in(all[1], "result-actions").empty());
    EXPECT_EQ(ui.text(ui.in(all[1], "chip").at(0)), "Rolled back");
    // Failed with an earlier report: the failure in red, the path, no button.
    EXPECT_EQ(ui.text(ui.in(all[2], "red").at(0)), "Failed to record the run: disk full");
    EXPECT_TRUE(ui.in(all[2], "result-actions").empty());
    EXPECT_EQ(ui.text(ui.in(all[3], "red").at(0)), "Invalid operation: rename (expected copy or move)");
    EXPECT_TRUE(ui.in(all[3], "rollback-path").empty());
}

TEST(ProcessedColumn, ACollapsedCardKeepsItsHeaderAndChip) {
    ColumnsHarness ui(state_of({job_with(0, job_status::Processing{1, 2}), job_with(1, job_status::Done{}, RunReport{"/r"})}));
    const auto toggle = ui.in(cards(ui)[0], "collapse-toggle").at(0);
    EXPECT_EQ(ui.attribute(toggle, "title"), "Collapse");
    EXPECT_EQ(ui.text(toggle), "\u25be");
    ui.click(toggle);
    const auto card = cards(ui)[0];
    EXPECT_EQ(ui.attribute(ui.in(card, "collapse-toggle").at(0), "title"), "Expand");
    EXPECT_EQ(ui.text(ui.in(card, "collapse-toggle").at(0)), "\u25b8");
    EXPECT_EQ(ui.in(card, "job-title").size(), 1U);
    EXPECT_EQ(ui.in(card, "chip").size(), 1U);
    EXPECT_TRUE(ui.in(card, "progress-track").empty());
    EXPECT_TRUE(ui.in(card, "summary-line").empty());
    // The other card is not touched; a second click opens the first again.
    EXPECT_EQ(ui.in(cards(ui)[1], "rollback-path").size(), 1U);
    ui.click(ui.in(card, "collapse-toggle").at(0));
    EXPECT_EQ(ui.in(cards(ui)[0], "progress-track").size(), 1U);
}

// Processes a fixture folder in place through the columns and returns the job.
JobId process_in_place(ColumnsHarness& ui, const std::filesystem::path& folder, const std::vector<std::string>& names) {
    ovik::testing::copy_fixtures(ovik::testing::gui_fixtures_folder(), folder, names);
    ui.drop({folder});
    ui.run_jobs();
    ui.click(ui.doc().by_text("Process").at(0));
    ui.run_jobs();
    return *ui.state().selected_job;
}

TEST(ProcessedColumn, RollbackRestoresTheFilesAndRunsOnceAtATime) {
    ColumnsHarness ui;
    const auto folder = ui.temp / "A001";
    const std::vector<std::string> names = {"SHOW_CAMA_230415_1010.V01.0B1C2D04.mxf", "SHOW_CAMA_230415_1010.A01.0B1C2D05.mxf"};
    const JobId job = process_in_place(ui, folder, names);
    ASSERT_EQ(ui.job(job).status, JobStatus(job_status::Done{}));
    EXPECT_EQ(ui.texts("rollback-path").at(0), "Rollback file: " + (folder / "rollback.ovik").string());
    auto originals = names;
    originals.push_back("rollback.ovik");
    std::ranges::sort(originals);
    EXPECT_NE(ovik::testing::file_names(folder), originals);

    const auto button = ui.doc().by_text("Rollback").at(0);
    EXPECT_FALSE(ui.disabled(button));
    EXPECT_TRUE(ui.click(button).delivered);
    // From the click until the rollback reports, the button is disabled and a press starts nothing.
    const auto pressed = ui.doc().by_text("Rollback").at(0);
    EXPECT_TRUE(ui.disabled(pressed));
    EXPECT_FALSE(ui.click(pressed).delivered);
    ui.runtime.apply(ColumnAction{column_action::RollbackRun{job}});  // a press that reached the runtime anyway
    EXPECT_EQ(ui.runner.pending(), 1U);

    ui.run_jobs();
    EXPECT_EQ(ui.job(job).status, JobStatus(job_status::RolledBack{}));
    EXPECT_EQ(ovik::testing::file_names(folder), originals);
    const auto card = cards(ui).at(0);
    EXPECT_EQ(ui.text(ui.in(card, "chip").at(0)), "Rolled back");
    EXPECT_EQ(ui.text(ui.in(card, "summary-line").back()), "Rollback complete: 2 restored, 0 failed");
    EXPECT_TRUE(ui.doc().by_text("Rollback").empty());
}

TEST(ProcessedColumn, TheRollbackReadsTheReportsOwnFileWhenItsFolderNameIsNotUnicode) {
    ColumnsHarness ui;
    // The card shows this folder altered (U+FFFD); turned back into a path, that text would name
    // a folder that does not exist.
    const auto folder = ui.temp / "card\xff";
    std::filesystem::create_directories(folder);
    const auto file = save_history(folder, RollbackHistory{});
    ASSERT_TRUE(file);
    AppState state;
    state.jobs.push_back(job_with(0, job_status::Done{}, RunReport{*file, RunOperation::Move}));
    ColumnsHarness shown(state);
    EXPECT_EQ(shown.texts("rollback-path").at(0), "Rollback file: " + display_path(*file));
    EXPECT_NE(display_path(*file), file->string());

    shown.click(shown.doc().by_text("Rollback").at(0));
    shown.run_jobs();
    EXPECT_EQ(shown.job(0).status, JobStatus(job_status::RolledBack{}));
    EXPECT_EQ(shown.job(0).message, "Rollback complete: 0 restored, 0 failed");
}

TEST(ProcessedColumn, ARunWhoseHistoryCannotBeWrittenShowsItsFailure) {
    ColumnsHarness ui;
    const auto folder = ui.temp / "A001";
    ovik::testing::copy_fixtures(ovik::testing::gui_fixtures_folder(), folder, {"PLAIN.V01.0B000005.mxf"});
    // Where the history's lock file goes stands a folder: the run cannot be recorded.
    std::filesystem::create_directories(folder / ".rollback.ovik.lock");
    ui.drop({folder});
    ui.run_jobs();
    ui.click(ui.doc().by_text("Process").at(0));
    ui.run_jobs();

    ASSERT_TRUE(std::holds_alternative<job_status::Failed>(ui.job(0).status));
    const auto card = cards(ui).at(0);
    EXPECT_EQ(ui.text(ui.in(card, "chip").at(0)), "Failed");
    const auto banner = ui.in(card, "red");
    ASSERT_EQ(banner.size(), 1U);
    EXPECT_EQ(ui.text(banner[0]), std::get<job_status::Failed>(ui.job(0).status).reason);
    EXPECT_FALSE(ui.text(banner[0]).empty());
    EXPECT_EQ(ovik::testing::file_names(folder), std::vector<std::string>{"PLAIN.V01.0B000005.mxf"});  // nothing moved
}

TEST(ProcessedColumn, ARollbackThatRestoresNothingSaysSoAndKeepsTheButton) {
    ColumnsHarness ui;
    const auto folder = ui.temp / "A001";
    const JobId job = process_in_place(ui, folder, {"SHOW_CAMA_230415_1010.V01.0B1C2D04.mxf"});
    ASSERT_EQ(ui.job(job).status, JobStatus(job_status::Done{}));
    // Someone took the renamed file away: nothing can be restored.
    for (const auto& name : ovik::testing::file_names(folder)) {
        if (name != "rollback.ovik") std::filesystem::remove(folder / name);
    }
    ui.click(ui.doc().by_text("Rollback").at(0));
    ui.run_jobs();

    EXPECT_EQ(ui.job(job).status, JobStatus(job_status::Done{}));
    const auto card = cards(ui).at(0);
    EXPECT_EQ(ui.text(ui.in(card, "chip").at(0)), "Done");
    const auto message = ui.text(ui.in(card, "summary-line").back());
    EXPECT_TRUE(message.starts_with("Rollback failed: nothing restored, 1 failed (")) << message;
    const auto again = ui.doc().by_text("Rollback").at(0);
    EXPECT_FALSE(ui.disabled(again));
}

// While another job works on the run's folder, the card's "Rollback" is disabled and says why;
// once the folder is free it acts again.
TEST(ProcessedColumn, RollbackWaitsWhileAnotherJobWorksOnTheFolderAndSaysWhy) {
    AppState state = state_of({job_with(0, job_status::Done{}, RunReport{"/media/card0/rollback.ovik"})});
    state.run_folders_in_flight.push_back(RunFolderClaim{7, RunFolderClaim::Kind::Process, "/media/card0"});
    ColumnsHarness ui(state);
    auto button = ui.doc().by_text("Rollback").at(0);
    EXPECT_TRUE(ui.disabled(button));
    EXPECT_EQ(ui.attribute(button, "title"), "Another job is working on this folder");
    const auto actions = ui.in(cards(ui).at(0), "result-actions").at(0);
    EXPECT_EQ(ui.text(actions), "RollbackAnother job is working on this folder");
    ui.runtime.apply(ColumnAction{column_action::RollbackRun{0}});  // a press that reached the runtime anyway
    EXPECT_EQ(ui.runner.pending(), 0U);

    ui.store().write()->run_folders_in_flight.clear();  // that job has finished
    ui.settle();
    button = ui.doc().by_text("Rollback").at(0);
    EXPECT_FALSE(ui.disabled(button));
    EXPECT_EQ(ui.text(ui.in(cards(ui).at(0), "result-actions").at(0)), "Rollback");
    ui.click(button);
    EXPECT_EQ(ui.runner.pending(), 1U);
}

// A folder dropped again while its card's rollback still runs: the rollback dialog says that the
// folder is busy and holds "Roll Back" until it is free.
TEST(ProcessedColumn, TheRollbackDialogWaitsForAFolderAnotherJobWorksOn) {
    ColumnsHarness ui;
    const auto folder = ui.temp / "A001";
    const JobId first = process_in_place(ui, folder, {"SHOW_CAMA_230415_1010.V01.0B1C2D04.mxf"});
    ui.click(ui.doc().by_text("Rollback").at(0));
    ASSERT_EQ(ui.runner.pending(), 1U);  // the card's rollback waits in the runner, holding the folder

    ui.drop({folder});
    ASSERT_TRUE(ui.state().rollback_dialog.has_value());
    EXPECT_EQ(ui.texts("modal-note"),
              std::vector<std::string>{"Another job is working on " + folder.string() +
                                       " — Roll Back is possible once it has finished."});
    const auto roll_back = ui.doc().by_text("Roll Back").at(0);
    EXPECT_TRUE(ui.disabled(roll_back));
    EXPECT_FALSE(ui.click(roll_back).delivered);
    // "Don't roll back" chosen, nothing of the folder would change: no reason to wait.
    ui.click(ui.with_class("slash-option").back());
    EXPECT_TRUE(ui.texts("modal-note").empty());
    EXPECT_FALSE(ui.disabled(ui.doc().by_text("Roll Back").at(0)));
    ui.click(ui.with_class("slash-option").at(0));
    EXPECT_TRUE(ui.disabled(ui.doc().by_text("Roll Back").at(0)));

    ui.run_jobs();
    ASSERT_EQ(ui.job(first).status, JobStatus(job_status::RolledBack{}));
    EXPECT_TRUE(ui.texts("modal-note").empty());
    ui.click(ui.doc().by_text("Roll Back").at(0));
    EXPECT_FALSE(ui.state().rollback_dialog.has_value());
    EXPECT_EQ(ui.runner.pending(), 1U);
}

}  // namespace
}  // namespace ovik::ui
