/*
 * Exercises the loading, switching and saving of project settings against a real project memory.
 * Rows are seeded through the fixture, a state is loaded or built, and the calls that select or
 * save a project get that state together with the fixture's effects. The state holds the working
 * copy and the memory the stored one, so the checks look at both sides. The last tests cover rows
 * and memories that cannot be read or written: the working copy stays usable, and a row that could
 * not be read is not written over.
 */
#include <gtest/gtest.h>

#include "memory/mod.hpp"
#include "projects/project_selection.hpp"
#include "support/controller_harness.hpp"
#include "support/project_memory_test.hpp"

namespace ovik {
namespace {

class ProjectSelection : public testing::ProjectMemoryTest {
protected:
    // A row whose flag column holds text cannot be read back.
    void spoil_row(const std::string& project) {
        auto connection = memory();
        // An UPDATE that matches no row succeeds as well, so the read at the end is what proves
        // the row spoilt. A fatal assertion in here leaves only this helper; the calling test goes
        // on.
        ASSERT_TRUE(connection
                        .execute_batch("UPDATE projects SET res_marker = 'not a flag' WHERE project = '" + project + "';")
                        .has_value());
        ASSERT_FALSE(load_project_settings(connection, project).has_value());
    }
};

// Sets only the mode, prefix and operation; the other fields keep the defaults of ProjectSettings.
// Rows compared by their operation rely on Copy being used when none is given.
ProjectSettings row_with(NamingMode mode, std::string prefix, RunOperation operation = RunOperation::Copy) {
    ProjectSettings row;
    row.mode = mode;
    row.prefix = std::move(prefix);
    row.operation = operation;
    return row;
}

// The whole state is compared, so an empty memory may leave no trace in it. The two settings are
// checked by value too, because a changed default would still pass the first comparison.
TEST_F(ProjectSelection, AnEmptyMemoryStartsWithTheDefaults) {
    const AppState state = load_initial_state(effects);
    EXPECT_EQ(state, AppState{});
    EXPECT_EQ(state.settings.mode, NamingMode::PackageName);
    EXPECT_TRUE(state.settings.in_place);
}

// With no last project stored, the "_default" row fills the settings and no project becomes
// current. Once "Show A" is stored as the last one, its row replaces those settings: the operation
// goes from Move back to Copy.
TEST_F(ProjectSelection, StartUpLoadsTheDefaultRowThenTheLastProject) {
    store_row("_default", row_with(NamingMode::Variables, "DEF", RunOperation::Move));
    EXPECT_EQ(load_initial_state(effects).settings.mode, NamingMode::Variables);
    EXPECT_FALSE(load_initial_state(effects).current_project.has_value());

    store_row("Show A", row_with(NamingMode::PackageName, "A"));
    {
        // The inner block gives the connection up before the state is loaded again.
        auto connection = memory();
        ASSERT_TRUE(set_last_project(connection, "Show A").has_value());
    }
    const AppState state = load_initial_state(effects);
    EXPECT_EQ(state.current_project, "Show A");
    EXPECT_EQ(state.settings.prefix, "A");
    EXPECT_EQ(state.settings.operation, RunOperation::Copy);
}

// "Show B" is known through a folder alone, which is enough for it to be restored. Having no row
// of its own, it shows the naming of the "_default" row.
TEST_F(ProjectSelection, ALastProjectWithFoldersButNoRowTakesTheDefaultNaming) {
    ProjectSettings defaults = row_with(NamingMode::Variables, "DEF", RunOperation::Move);
    defaults.pattern = "{prefix}_{track}";
    store_row("_default", defaults);
    {
        auto connection = memory();
        ASSERT_TRUE(add_project_folder(connection, "Show B", "/media/b").has_value());
        ASSERT_TRUE(set_last_project(connection, "Show B").has_value());
    }
    const AppState state = load_initial_state(effects);
    EXPECT_EQ(state.current_project, "Show B");
    EXPECT_EQ(state.settings.mode, NamingMode::Variables);
    EXPECT_EQ(state.settings.pattern, "{prefix}_{track}");
    EXPECT_EQ(state.settings.operation, RunOperation::Move);  // carried over from the "_default" row loaded first
}

// "Gone" has neither a row nor a folder, so it does not become current. Loading must not clear the
// stored name either, which the read at the end confirms.
TEST_F(ProjectSelection, AGoneLastProjectIsNotRestoredAndStaysStored) {
    {
        auto connection = memory();
        ASSERT_TRUE(set_last_project(connection, "Gone").has_value());
    }
    EXPECT_FALSE(load_initial_state(effects).current_project.has_value());
    auto connection = memory();
    EXPECT_EQ(get_last_project(connection).value(), "Gone");
}

TEST_F(ProjectSelection, SelectingDropsTheHistoryLoadsTheRowAndRemembersTheChoice) {
    store_row("_default", row_with(NamingMode::PackageName, "DEF"));
    store_row("Show A", row_with(NamingMode::Variables, "A"));
    AppState state = load_initial_state(effects);
    state.settings.destination = "/out";
    // Set by hand as a witness: it survives a selection that changes nothing and is gone after a
    // real switch.
    state.history = ProjectHistory{"_default", {}};

    select_project(state, std::nullopt, effects);  // already current: nothing changes
    EXPECT_TRUE(state.history.has_value());

    // The destination is not taken from the row, so "/out" outlives the switch while the prefix
    // becomes "A".
    select_project(state, "Show A", effects);
    EXPECT_EQ(state.current_project, "Show A");
    EXPECT_FALSE(state.history.has_value());
    EXPECT_EQ(state.settings.prefix, "A");
    EXPECT_EQ(state.settings.destination, std::filesystem::path("/out"));
    EXPECT_EQ(last_project(), "Show A");

    // Selecting no project loads the "_default" row and clears the stored last project, so the
    // next start has none to restore.
    select_project(state, std::nullopt, effects);
    EXPECT_EQ(state.settings.prefix, "DEF");
    EXPECT_EQ(last_project(), std::nullopt);
}

// Without a current project the save goes to "_default". With "Show C" current it goes to that
// row, and the earlier "EDITED" in the default row has to stay.
TEST_F(ProjectSelection, SavingWritesTheCurrentProjectsRowOrTheDefaultOne) {
    AppState state = load_initial_state(effects);
    state.settings.prefix = "EDITED";
    state.settings.destination = "/out";
    save_current_project(state, effects);
    EXPECT_EQ(stored_row("_default").value().prefix, "EDITED");

    state.current_project = "Show C";
    state.settings.prefix = "C";
    save_current_project(state, effects);
    EXPECT_EQ(stored_row("Show C").value().prefix, "C");
    EXPECT_EQ(stored_row("_default").value().prefix, "EDITED");

    // A blank state is used here, so the settings compared below can only have come from the
    // stored row.
    AppState reloaded;
    reloaded.settings.destination = "/kept";
    apply_project_settings(reloaded, "Show C", effects);
    // Both sides are reduced to what a row stores, because the destinations differ on purpose:
    // "/out" in one and "/kept" in the other.
    EXPECT_EQ(to_project_settings(reloaded.settings), to_project_settings(state.settings));
    EXPECT_EQ(reloaded.settings.destination, std::filesystem::path("/kept"));
}

TEST_F(ProjectSelection, AWriteThatFailsIsLoggedAndTheWorkingCopyKeepsTheChange) {
    store_row("Show A", row_with(NamingMode::Variables, "A"));
    {
        auto connection = memory();
        // Refused after "Show A" was stored, so there is an old value to fall back to. Selecting
        // writes to "app_state" and saving to "projects", which gives one logged failure for each.
        testing::refuse_writes_to(connection, "projects");
        testing::refuse_writes_to(connection, "app_state");
    }
    AppState state = load_initial_state(effects);
    ::testing::internal::CaptureStderr();
    select_project(state, "Show A", effects);
    state.settings.prefix = "EDITED";
    save_current_project(state, effects);
    // Fetching the text also ends the capture, so it comes straight after the two failing writes.
    const std::string log = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(state.current_project, "Show A");
    EXPECT_EQ(state.settings.prefix, "EDITED");
    EXPECT_EQ(stored_row("Show A").value().prefix, "A");
    EXPECT_EQ(last_project(), std::nullopt);
    EXPECT_NE(log.find("ovik: could not store the last project: "), std::string::npos) << log;
    EXPECT_NE(log.find("ovik: could not store the settings of the project Show A: "), std::string::npos) << log;
}

TEST_F(ProjectSelection, ARowThatCannotBeReadKeepsTheWorkingCopyAndIsNeverOverwritten) {
    store_row("_default", row_with(NamingMode::PackageName, "DEF"));
    store_row("Show A", row_with(NamingMode::Variables, "A"));
    spoil_row("Show A");
    AppState state = load_initial_state(effects);
    // Differs from both "DEF" and "A", so the prefix found after the selection tells which source
    // was used.
    state.settings.prefix = "WORKING";

    select_project(state, "Show A", effects);
    EXPECT_EQ(state.current_project, "Show A");
    EXPECT_EQ(state.settings.prefix, "WORKING");  // not the default naming of a project without a row
    EXPECT_EQ(state.settings.mode, NamingMode::PackageName);

    // A save would store a proper flag and make the row readable again, so a read that still fails
    // shows that nothing was written.
    save_current_project(state, effects);
    auto connection = memory();
    EXPECT_FALSE(load_project_settings(connection, "Show A").has_value());  // still the stored, unread row

    // Another project saves as usual.
    select_project(state, "Show D", effects);
    save_current_project(state, effects);
    EXPECT_TRUE(stored_row("Show D").has_value());
}

TEST_F(ProjectSelection, AnUnreadableDefaultRowAtStartIsNotOverwrittenWithDefaults) {
    store_row("_default", row_with(NamingMode::Variables, "DEF"));
    spoil_row("_default");
    // The protection has to hold without any selection: the failed load at start alone must keep
    // the later save away from this row.
    AppState state = load_initial_state(effects);
    EXPECT_EQ(state.settings.prefix, "");
    state.settings.prefix = "typed";
    save_current_project(state, effects);
    auto connection = memory();
    EXPECT_FALSE(load_project_settings(connection, "_default").has_value());
}

// A memory that cannot be opened at start is a "_default" row that cannot be read: the defaults
// show, the failure is logged, and they are not stored over that row once the memory works again.
TEST_F(ProjectSelection, AMemoryThatCannotBeOpenedAtStartIsLoggedAndItsDefaultRowKept) {
    store_row("_default", row_with(NamingMode::Variables, "DEF"));
    ::testing::internal::CaptureStderr();
    // Only this load gets the effects that cannot open the memory. The save below uses the
    // fixture's working ones and meets a readable row, so what was noted at the load is what holds
    // it back.
    AppState state = load_initial_state(testing::unopenable_memory(temp.path()));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(state.settings, WorkingSettings{});
    EXPECT_FALSE(state.current_project.has_value());
    // A search from the end limited to position 0 matches only at the start, so this must be the
    // first text logged.
    EXPECT_EQ(log.rfind("ovik: could not read the settings of the project _default: IO error: ", 0), 0U) << log;

    state.settings.prefix = "typed";
    save_current_project(state, effects);
    EXPECT_EQ(stored_row("_default").value().prefix, "DEF");
}

// Without an open dialog the call must not create one. With one open, the names include the
// "_default" row.
TEST_F(ProjectSelection, ListProjectsFillsOnlyAnOpenDialog) {
    store_row("_default", row_with(NamingMode::PackageName, ""));
    store_row("B", row_with(NamingMode::PackageName, ""));
    AppState state;
    list_projects(state, effects);
    EXPECT_FALSE(state.project_dialog.has_value());
    state.project_dialog = ProjectDialogState{};
    list_projects(state, effects);
    EXPECT_EQ(state.project_dialog->projects, (std::vector<std::string>{"_default", "B"}));
}

}  // namespace
}  // namespace ovik
