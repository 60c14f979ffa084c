// The History section: collapsed at start, loaded by its effect only while open, for the current
// project, never twice at once, and drawn newest first.

#include <gtest/gtest.h>

#include "memory/mod.hpp"
#include "ui_test_support.hpp"
#include "projects/project_selection.hpp"
#include "support/gui_fixtures.hpp"

namespace ovik::ui {
namespace {

using testing::AppHarness;

// Finds the button in the current document at each call, so a test can use it again after a render
// without keeping an old node id. A missing section or button makes at(0) throw, which fails the
// test.
web_view::NodeId toggle(const AppHarness& ui) {
    return ui.in(ui.with_class("history-section").at(0), "collapse-toggle").at(0);
}

// An empty result means that the header shows no count at all, which the tests keep apart from "0
// runs", the count of a loaded history without entries.
std::vector<std::string> header_counts(const AppHarness& ui) {
    return [&] {
        std::vector<std::string> out;
        for (auto id : ui.in(ui.with_class("history-header").at(0), "summary-line")) out.push_back(ui.text(id));
        return out;
    }();
}

// Gives the one-line messages of the open list, such as the loading text. Run entries use another
// class and are not included, and a collapsed section has no list, so the result is then empty.
std::vector<std::string> list_lines(const AppHarness& ui) {
    std::vector<std::string> out;
    for (auto list : ui.with_class("history-list")) {
        for (auto id : ui.in(list, "summary-line")) out.push_back(ui.text(id));
    }
    return out;
}

TEST(HistorySection, StartsCollapsedAndReadsNothing) {
    AppState state;
    state.current_project = "Show";
    AppHarness ui(state);
    EXPECT_EQ(ui.attribute(toggle(ui), "title"), "Expand");
    EXPECT_EQ(ui.text(toggle(ui)), "\u25b8");
    EXPECT_TRUE(header_counts(ui).empty());
    EXPECT_TRUE(ui.with_class("history-list").empty());
    // A project is selected here, so the empty queue is due to the section being collapsed and not
    // to a missing project.
    EXPECT_EQ(ui.runner.pending(), 0U);
    EXPECT_FALSE(ui.state().history_loading);
}

TEST(HistorySection, WithoutAProjectOpeningLoadsNothing) {
    AppHarness ui;
    // Taken after the first render and before the click, so the comparison at the end covers the
    // click and everything it sets off. It also shows that opening the section is not itself a
    // write to the store.
    const auto writes = ui.store().completed_writes();
    ui.click(toggle(ui));
    EXPECT_EQ(ui.attribute(toggle(ui), "title"), "Collapse");
    EXPECT_EQ(list_lines(ui), std::vector<std::string>{"No processed runs for this project."});
    EXPECT_TRUE(header_counts(ui).empty());
    EXPECT_EQ(ui.runner.pending(), 0U);
    // The effect wrote nothing, so it is not run again and again by its own writes.
    EXPECT_EQ(ui.store().completed_writes(), writes);
}

TEST(HistorySection, AProjectWithFoldersButNoRunsCountsNone) {
    AppState state;
    state.current_project = "Show";
    AppHarness ui(state);
    {
        // The inner block closes this handle before the section is opened and its load is queued.
        auto memory = open_memory();
        ASSERT_TRUE(memory);
        ASSERT_TRUE(add_project_folder(*memory, "Show", ui.temp.path()));
    }
    ui.click(toggle(ui));
    // The runner holds the job until the test runs it, so the state between asking for the history
    // and receiving it can be checked here.
    EXPECT_TRUE(ui.state().history_loading);
    EXPECT_EQ(list_lines(ui), std::vector<std::string>{"Loading\u2026"});
    EXPECT_EQ(ui.runner.pending(), 1U);
    ui.settle();
    EXPECT_EQ(ui.runner.pending(), 1U);  // no second load while one runs
    ui.run_jobs();
    // The count appears only now: a loaded history with no entries reads "0 runs", while a history
    // still loading has no count.
    EXPECT_EQ(header_counts(ui), std::vector<std::string>{"0 runs"});
    EXPECT_EQ(list_lines(ui), std::vector<std::string>{"No processed runs for this project."});
    EXPECT_EQ(ui.runner.pending(), 0U);
}

TEST(HistorySection, EntriesShowTheirFolderOutcomeAndCounts) {
    AppState state;
    state.current_project = "Show";
    // The history carries the name of the current project, so opening the section accepts it and
    // queues no load.
    state.history = ProjectHistory{
        "Show",
        {HistoryEntry{"/media/A001", "2025-03-01T14:05:09Z", RunOperation::Copy, "Done", 3, 3, 0},
         HistoryEntry{"/media/A002/", "2025-03-01T13:00:00Z", RunOperation::Move, "Failed", 10, 8, 2},
         HistoryEntry{"/", "2025-02-01T00:00:00Z", run_operation_from_text("rename"), "RolledBack", 0, 0, 0}}};
    AppHarness ui(state);
    EXPECT_EQ(header_counts(ui), std::vector<std::string>{"3 runs"});  // counted while collapsed
    ui.click(toggle(ui));
    EXPECT_EQ(ui.runner.pending(), 0U);  // the matching history is there
    const auto entries = ui.with_class("history-entry");
    ASSERT_EQ(entries.size(), 3U);
    // The key joins the folder and the time, so two runs on the same folder still get different
    // keys.
    EXPECT_EQ(ui.doc().node(entries[0]).key, "/media/A001|2025-03-01T14:05:09Z");
    // The succeeded and failed counts appear for the run with failures: 10 files with 8 and 2
    // gives all three numbers, while 3 files that all succeeded give only "3 files".
    EXPECT_EQ(ui.texts("history-entry-meta"),
              (std::vector<std::string>{"2025-03-01T14:05:09Z \u00b7 copy \u00b7 3 files",
                                        "2025-03-01T13:00:00Z \u00b7 move \u00b7 10 files \u00b7 8 succeeded \u00b7 2 failed",
                                        "2025-02-01T00:00:00Z \u00b7 rename \u00b7 0 files"}));
    const auto paths = ui.in(ui.with_class("history-list").at(0), "path");
    EXPECT_EQ(ui.text(paths[0]), "A001");
    // The stored path is "/media/A002/"; the slash at its end does not leave the name empty.
    EXPECT_EQ(ui.text(paths[1]), "A002");
    EXPECT_EQ(ui.text(paths[2]), "");  // a root has no name; its title still has the path
    EXPECT_EQ(ui.attribute(paths[2], "title"), "/");
    const auto chip = ui.in(entries[2], "chip").at(0);
    // The class is the outcome in lower case, while the chip's text keeps the stored spelling.
    EXPECT_EQ(ui.attribute(chip, "class"), "chip rolledback");
    EXPECT_EQ(ui.text(chip), "RolledBack");
}

TEST(HistorySection, AnotherProjectsHistoryIsMissingAndSwitchingWaitsForTheRunningLoad) {
    AppState state;
    state.current_project = "Old";
    state.history = ProjectHistory{"Other", {HistoryEntry{"/m", "t", RunOperation::Copy, "Done", 1, 1, 0}}};
    AppHarness ui(state);
    // A history is set, but it belongs to "Other" while the current project is "Old", so its
    // single run is not counted.
    EXPECT_TRUE(header_counts(ui).empty());
    ui.click(toggle(ui));
    ASSERT_EQ(ui.runner.pending(), 1U);  // a load for "Old"

    // The write handle is a temporary that ends with this statement, so the write is finished
    // before settle() renders its result.
    select_project(*ui.store().write(), "New", ui.runtime.controller().effects);
    ui.settle();
    EXPECT_FALSE(ui.state().history);
    EXPECT_EQ(ui.runner.pending(), 1U);  // still only the first load
    // The steps of run_jobs() are taken singly here to show the moment in between: the job runs,
    // its event is applied to the state, and the render then lets the section ask for the next
    // load.
    ui.runner.run_all();                 // its result, for "Old", is dropped...
    ui.runtime.drain_job_events();
    ui.settle();
    EXPECT_EQ(ui.runner.pending(), 1U);  // ...and the load for "New" starts right after
    EXPECT_TRUE(ui.state().history_loading);
    ui.run_jobs();
    ASSERT_TRUE(ui.state().history);
    // Checking the project name, and not just that a history is present, shows that the late
    // result for "Old" did not take its place.
    EXPECT_EQ(ui.state().history->project, "New");
}

TEST(HistorySection, AProcessedRunAppearsOnceTheSectionReloads) {
    AppState state;
    state.current_project = "Show";
    AppHarness ui(state);
    const auto folder = ui.temp / "A001";
    ovik::testing::copy_fixtures(ovik::testing::gui_fixtures_folder(), folder, {"PLAIN.V01.0B000005.mxf"});
    ui.click(toggle(ui));
    ui.run_jobs();
    // The empty history is loaded before the run, so the later "1 runs" can only come from a
    // second load.
    EXPECT_EQ(header_counts(ui), std::vector<std::string>{"0 runs"});

    ui.drop({folder});
    // The dropped folder has to be scanned first; the Process button is pressed on the job this
    // leaves behind.
    ui.run_jobs();
    ui.click(ui.doc().by_text("Process").at(0));
    ui.run_jobs();  // the run clears the history; the open section loads it again
    // The first call performs the run, and its render queues the reload; this second call carries
    // that reload out.
    ui.run_jobs();
    EXPECT_EQ(header_counts(ui), std::vector<std::string>{"1 runs"});
    EXPECT_EQ(ui.texts("history-entry-meta").size(), 1U);
    EXPECT_EQ(ui.text(ui.in(ui.with_class("history-list").at(0), "path").at(0)), "A001");
}

}  // namespace
}  // namespace ovik::ui
