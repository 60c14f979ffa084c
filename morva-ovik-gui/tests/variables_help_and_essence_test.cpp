// The variables help and the incomplete-packages warning's queue, through the controller on a real
// project database.

#include <gtest/gtest.h>

#include "dialogs/essence_warning_actions.hpp"
#include "dialogs/variables_help_actions.hpp"
#include "projects/project_selection.hpp"
#include "support/dialog_harness.hpp"

namespace ovik {
namespace {

// Calls the dialog actions directly, without rendering, and checks the state and the rows in the
// project database. For the variables help the order is open, edit the draft, then apply or close;
// only apply touches the working settings and the database. For the essence warning the tests set
// up jobs and a queue, then dismiss step by step and compare the whole dialog state, including the
// ids left waiting.
class VariablesHelp : public testing::DialogTest {
protected:
    std::optional<ProjectSettings> stored_default() {
        auto connection = memory();
        return load_project_settings(connection, default_project_name).value();
    }
};

TEST_F(VariablesHelp, PlaceholdersAppendAtTheEndAndOkStoresThePattern) {
    edit([](AppState& state) { state.settings.pattern = "X_"; });
    open_variables_help(h.store);
    EXPECT_EQ(h.state().variables_help, "X_");
    insert_placeholder(h.store, "{date}");
    EXPECT_EQ(h.state().variables_help, "X_{date}");
    // Setting replaces the draft, while inserting adds to its end: "X_{date}" becomes "X", then
    // "X{date}".
    set_variables_pattern(h.store, "X");
    insert_placeholder(h.store, "{date}");
    EXPECT_EQ(h.state().variables_help, "X{date}");
    EXPECT_FALSE(stored_default().has_value());  // nothing stored while editing

    apply_variables_pattern(h.controller);
    EXPECT_FALSE(h.state().variables_help.has_value());
    EXPECT_EQ(h.state().settings.pattern, "X{date}");
    ASSERT_TRUE(stored_default().has_value());
    EXPECT_EQ(stored_default()->pattern, "X{date}");
}

TEST_F(VariablesHelp, OkWithoutEditsStoresUnderTheCurrentProjectAndAcceptsAnEmptyPattern) {
    edit([](AppState& state) { state.current_project = "Show A"; });
    open_variables_help(h.store);
    apply_variables_pattern(h.controller);
    auto connection = memory();
    auto row = load_project_settings(connection, "Show A").value();
    ASSERT_TRUE(row.has_value());
    // The pattern was never edited, so the row holds the default one; OK writes the row even
    // without a change.
    EXPECT_EQ(row->pattern, WorkingSettings{}.pattern);

    open_variables_help(h.store);
    // An empty pattern is a valid value: it is stored as it is and does not fall back to the
    // default or to the earlier row.
    set_variables_pattern(h.store, "");
    apply_variables_pattern(h.controller);
    EXPECT_EQ(h.state().settings.pattern, "");
    EXPECT_EQ(load_project_settings(connection, "Show A").value()->pattern, "");
}

TEST_F(VariablesHelp, CancelWritesNothingAndTheNextOpeningStartsFromTheWorkingPattern) {
    const std::string working = h.state().settings.pattern;
    open_variables_help(h.store);
    set_variables_pattern(h.store, "edited");
    close_variables_help(h.store);
    EXPECT_EQ(h.state().settings.pattern, working);
    EXPECT_FALSE(stored_default().has_value());
    open_variables_help(h.store);
    EXPECT_EQ(h.state().variables_help, working);

    // Closed, the edits and "OK" change nothing.
    close_variables_help(h.store);
    // A full copy of the state, so the comparison below catches a change to any compared field,
    // not just to the pattern.
    const AppState before = h.state();
    set_variables_pattern(h.store, "x");
    insert_placeholder(h.store, "{date}");
    apply_variables_pattern(h.controller);
    EXPECT_EQ(h.state(), before);
    EXPECT_FALSE(stored_default().has_value());
}

// Builds jobs by hand so that each test decides which ones are incomplete; a job without gap rows
// counts as complete and the queue passes over it.
class EssenceWarning : public testing::DialogTest {
protected:
    // A job whose scan found incomplete packages, added without running a scan.
    void add_job(JobId id, bool incomplete) {
        edit([&](AppState& state) {
            SourceJob job{.id = id, .folders = {temp / std::to_string(id)}};
            job.scan = ScanOutput{};
            if (incomplete) job.gap_rows = {EssenceGapRow{"CLIP", "HiRes", 1, 2}};
            state.jobs.push_back(std::move(job));
        });
    }
};

TEST_F(EssenceWarning, OkWalksTheQueuePassingOverGoneAndCompleteJobs) {
    // Jobs 2, 4 and 7 are incomplete and 9 is complete.
    for (JobId id : {2, 4, 7, 9}) add_job(id, id != 9);
    edit([](AppState& state) { state.essence_dialog = EssenceDialogState{.job_id = 2, .jobs = {4, 7}}; });
    dismiss_essence_warning(h.store);
    EXPECT_EQ(h.state().essence_dialog, (EssenceDialogState{.job_id = 4, .jobs = {7}}));

    // Job 4 removed while 2 is shown: 7 is shown and 4 stays in the list, passed over again.
    edit([](AppState& state) { state.essence_dialog = EssenceDialogState{.job_id = 2, .jobs = {4, 9, 7, 4, 7}}; });
    edit([](AppState& state) { std::erase_if(state.jobs, [](const SourceJob& job) { return job.id == 4; }); });
    dismiss_essence_warning(h.store);
    // From {4, 9, 7, 4, 7}, 4 is gone and 9 is complete, so 7 is the first that can be shown. Both
    // entries of 7 leave the list, or it would be shown twice; the passed-over ids stay in their
    // order.
    EXPECT_EQ(h.state().essence_dialog, (EssenceDialogState{.job_id = 7, .jobs = {4, 9, 4}}));
    // The list {4, 9, 4} holds no job that can be shown, so the dialog closes although ids are
    // still waiting.
    dismiss_essence_warning(h.store);
    EXPECT_FALSE(h.state().essence_dialog.has_value());

    // Closed, "OK" changes nothing.
    dismiss_essence_warning(h.store);
    EXPECT_FALSE(h.state().essence_dialog.has_value());
}

TEST_F(EssenceWarning, ShowingQueuesEachJobOnce) {
    // A bare state without jobs is enough, since queueing goes by id alone.
    AppState state;
    // The first 3 is shown at once. The second 3 matches the shown job and the second 5 a waiting
    // one, so neither is added and {5, 8} remains.
    for (JobId id : {3, 5, 3, 8, 5}) show_essence_warning(state, id);
    EXPECT_EQ(state.essence_dialog, (EssenceDialogState{.job_id = 3, .jobs = {5, 8}}));
}

}  // namespace
}  // namespace ovik
