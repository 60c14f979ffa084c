// The project dialog's actions through the controller on a real project database: creating,
// switching, renaming, deleting and resetting projects, and the row questions.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "projects/project_dialog_actions.hpp"
#include "projects/project_selection.hpp"
#include "support/dialog_harness.hpp"

namespace ovik {
namespace {

// Runs the project dialog's actions against a stored project memory and compares what they leave
// in the dialog state, in the working settings and in the stored rows. A test usually stores rows,
// opens the dialog, acts through the controller or the store, and then reads both the state and
// the rows back. Rows get distinct prefixes, so the prefix found in the working settings tells
// which row was loaded. An empty current_project means no project was chosen, which is a different
// state from the project named "_default" being current, although both work on the "_default" row.
ProjectSettings row_with_prefix(std::string prefix) {
    ProjectSettings row = default_project_settings();
    row.prefix = std::move(prefix);
    row.mode = NamingMode::Variables;
    return row;
}

class ProjectDialog : public testing::DialogTest {
protected:
    // Reads the names from the database over a connection of its own, so the answer does not
    // depend on the list the dialog holds.
    std::vector<std::string> stored_names() {
        auto connection = memory();
        return list_project_names(connection).value();
    }
    // Throwing makes an unexpectedly closed dialog a plain test failure, where dereferencing the
    // empty optional would be undefined behaviour.
    const ProjectDialogState& dialog() {
        if (!h.state().project_dialog) throw std::runtime_error("the project dialog is closed");
        return *h.state().project_dialog;
    }
    // The history serves as a marker: loading a project drops it, so a history still present
    // afterwards shows that nothing was loaded.
    void with_history_of(const std::string& project) {
        edit([&](AppState& state) { state.history = ProjectHistory{project, {}}; });
    }
    // A scanned job, selected.
    JobId scanned_job(const std::string& name) {
        return scan(folder_of(name, {{"PLAIN.V01.0B000005.mxf", ""}}));
    }
};

TEST_F(ProjectDialog, OpensAfreshWithTheStoredNames) {
    store_row("show", default_project_settings());
    store_row("Show", default_project_settings());
    store_row(default_project_name, default_project_settings());
    // Leftovers from an earlier use, which opening has to replace as a whole: the comparison below
    // covers every field, not just the list.
    edit([](AppState& state) {
        state.project_dialog = ProjectDialogState{.new_name = "typed", .renaming = "Show", .media_differs = true};
    });
    open_project_dialog(h.controller);
    // Plain byte order would give Show, _default, show, since S is 83, _ is 95 and s is 115. The
    // list is expected with "_default" first and the two spellings of Show side by side.
    EXPECT_EQ(dialog(), (ProjectDialogState{.projects = {"_default", "Show", "show"}}));
    close_project_dialog(h.store);
    EXPECT_FALSE(h.state().project_dialog.has_value());
}

TEST_F(ProjectDialog, CreateTrimsTheNameSelectsAndStoresItAndOffersTheSetUp) {
    const JobId job = scanned_job("card");
    // Starts from a closed dialog, so what is seen next comes from open_project_dialog.
    edit([](AppState& state) { state.project_dialog.reset(); });
    open_project_dialog(h.controller);

    // U+00A0 is a no-break space, which takes two bytes in UTF-8; trimming that knew only ASCII
    // blanks would leave it as a name.
    set_new_project_name(h.store, " \t\u00a0 ");
    create_project(h.controller);
    EXPECT_EQ(dialog().new_name, " \t\u00a0 ");  // only blanks: nothing happens
    EXPECT_FALSE(h.state().current_project.has_value());

    // The wide space U+3000 in front and the newline behind are trimmed, while the blank inside
    // "Show A" stays.
    set_new_project_name(h.store, "\u3000 Show A \n");
    create_project(h.controller);
    EXPECT_FALSE(h.state().project_dialog.has_value());
    EXPECT_EQ(h.state().current_project, "Show A");
    EXPECT_EQ(last_project(), "Show A");
    // The new project has its row at once, equal to the working settings, without waiting for a
    // first change.
    EXPECT_EQ(stored_row("Show A"), to_project_settings(h.state().settings));
    EXPECT_EQ(h.state().setup_dialog,
              (SetupDialogState{.project = "Show A", .job_id = job, .metadata_wizard = true, .audio_labels = false}));
}

TEST_F(ProjectDialog, TheSetUpIsForTheSelectedScannedJobElseTheFirstScannedOne) {
    // No scanned job: the project is made and stored, no set-up.
    open_project_dialog(h.controller);
    set_new_project_name(h.store, "Empty");
    create_project(h.controller);
    EXPECT_EQ(h.state().current_project, "Empty");
    EXPECT_TRUE(stored_row("Empty").has_value());
    EXPECT_FALSE(h.state().setup_dialog.has_value());

    const JobId first = scanned_job("one");
    const JobId second = scanned_job("two");
    add_source_folder(h.controller, {folder_of("three", {{"PLAIN.V01.0B000005.mxf", ""}})});  // selected, not scanned
    // The second pair relies on job ids being handed out one after another: second + 1 is the job
    // just added for folder three. As it has no scan, the set-up falls back to the first scanned
    // job. In that round "Show" already exists, which does not keep the set-up from opening.
    for (auto [selected, expected] : {std::pair{second, second}, std::pair{second + 1, first}}) {
        edit([&](AppState& state) { state.selected_job = selected; });
        open_project_dialog(h.controller);
        set_new_project_name(h.store, "Show");
        create_project(h.controller);
        ASSERT_TRUE(h.state().setup_dialog.has_value());
        EXPECT_EQ(h.state().setup_dialog->job_id, expected);
    }
}

TEST_F(ProjectDialog, CreatingAnExistingNameLoadsItsSettingsAndWritesThemAgain) {
    store_row("Show A", row_with_prefix("SA"));
    scanned_job("card");
    open_project_dialog(h.controller);
    set_new_project_name(h.store, "Show A");
    create_project(h.controller);
    EXPECT_EQ(h.state().current_project, "Show A");
    // The stored row must be loaded before it is written again; writing the working settings first
    // would replace SA with the empty prefix.
    EXPECT_EQ(h.state().settings.prefix, "SA");
    EXPECT_EQ(stored_row("Show A"), row_with_prefix("SA"));
    EXPECT_TRUE(h.state().setup_dialog.has_value());
}

TEST_F(ProjectDialog, CreatingDefaultByNameMakesItCurrentByName) {
    store_row(default_project_name, row_with_prefix("DEF"));
    set_prefix(h.controller, "working");  // saved over the "_default" row
    // Puts DEF back after the change of prefix was saved, so the row and the working copy now
    // differ. The DEF expected below can then come only from loading the row.
    store_row(default_project_name, row_with_prefix("DEF"));
    with_history_of(default_project_name);
    open_project_dialog(h.controller);
    set_new_project_name(h.store, " _default");
    create_project(h.controller);
    EXPECT_EQ(h.state().current_project, default_project_name);
    EXPECT_EQ(h.state().settings.prefix, "DEF");  // the stored row, loaded again
    EXPECT_FALSE(h.state().history.has_value());
    EXPECT_EQ(last_project(), default_project_name);
    EXPECT_EQ(stored_row(default_project_name), row_with_prefix("DEF"));
    EXPECT_EQ(stored_names(), std::vector<std::string>{"_default"});
}

TEST_F(ProjectDialog, NamesThatDifferOnlyInCaseAreTwoProjects) {
    store_row("Show", row_with_prefix("upper"));
    open_project_dialog(h.controller);
    set_new_project_name(h.store, "show");
    create_project(h.controller);
    EXPECT_EQ(h.state().current_project, "show");
    // A new project takes the default project's naming, not the other spelling's.
    EXPECT_EQ(h.state().settings.prefix, "");
    EXPECT_EQ(stored_names(), (std::vector<std::string>{"Show", "show"}));
    EXPECT_EQ(stored_row("Show"), row_with_prefix("upper"));

    switch_project(h.controller, "Show");
    EXPECT_EQ(h.state().settings.prefix, "upper");
}

TEST_F(ProjectDialog, SwitchingClosesAndSelectsTheCurrentNameOnlyCloses) {
    store_row("Show A", row_with_prefix("SA"));
    store_row(default_project_name, row_with_prefix("DEF"));

    open_project_dialog(h.controller);
    switch_project(h.controller, "Show A");
    EXPECT_FALSE(h.state().project_dialog.has_value());
    EXPECT_EQ(h.state().current_project, "Show A");
    EXPECT_EQ(h.state().settings.prefix, "SA");
    EXPECT_EQ(last_project(), "Show A");

    with_history_of("Show A");
    open_project_dialog(h.controller);
    switch_project(h.controller, "Show A");
    EXPECT_FALSE(h.state().project_dialog.has_value());
    // The marker set above survives, so choosing the name that is already current closed the
    // dialog without loading the row again.
    EXPECT_TRUE(h.state().history.has_value());  // nothing reloaded

    // "_default" by name is another project than none: it is selected, loaded and remembered.
    switch_project(h.controller, default_project_name);
    EXPECT_EQ(h.state().current_project, default_project_name);
    EXPECT_EQ(h.state().settings.prefix, "DEF");
    EXPECT_FALSE(h.state().history.has_value());
    EXPECT_EQ(last_project(), default_project_name);
}

TEST_F(ProjectDialog, RenameNeedsANewNonBlankName) {
    store_row("Show A", row_with_prefix("SA"));
    open_project_dialog(h.controller);
    start_rename_project(h.store, "Show A");
    EXPECT_EQ(dialog().rename_text, "Show A");
    // The first text trims to the name the project already has, the second to nothing. Both are
    // refused before any storing, and the text stays as typed, blanks included.
    for (const char* text : {"  Show A ", "   "}) {
        set_rename_text(h.store, text);
        rename_project(h.controller);
        EXPECT_EQ(dialog().renaming, "Show A") << text;  // the input stays open
        EXPECT_EQ(dialog().rename_text, text);
    }
    EXPECT_EQ(stored_names(), std::vector<std::string>{"Show A"});
}

TEST_F(ProjectDialog, RenamingOntoAnExistingNameChangesNothingStored) {
    store_row("Show A", row_with_prefix("SA"));
    store_row("Show B", row_with_prefix("SB"));
    open_project_dialog(h.controller);
    start_rename_project(h.store, "Show A");
    set_rename_text(h.store, "Show B");
    // The list is not reloaded after a refusal: a row stored meanwhile stays out of it.
    store_row("Show C", row_with_prefix("SC"));
    rename_project(h.controller);
    EXPECT_EQ(dialog().projects, (std::vector<std::string>{"Show A", "Show B"}));
    EXPECT_FALSE(dialog().renaming.has_value());
    EXPECT_EQ(dialog().rename_text, "");
    EXPECT_EQ(stored_row("Show A"), row_with_prefix("SA"));
    EXPECT_EQ(stored_row("Show B"), row_with_prefix("SB"));
}

TEST_F(ProjectDialog, RenamingTheCurrentProjectKeepsItCurrentUnderTheNewName) {
    store_row("Show A", row_with_prefix("SA"));
    switch_project(h.controller, "Show A");
    with_history_of("Show A");
    {
        auto connection = memory();
        // A folder is stored under the project's name, so the rename has to carry it along; it is
        // looked up under Show A2 at the end. The inner scope ends this connection before the
        // rename runs.
        ASSERT_TRUE(add_project_folder(connection, "Show A", temp / "media").has_value());
    }
    open_project_dialog(h.controller);
    start_rename_project(h.store, "Show A");
    set_rename_text(h.store, " Show A2 ");
    rename_project(h.controller);
    EXPECT_EQ(h.state().current_project, "Show A2");
    EXPECT_EQ(h.state().settings.prefix, "SA");
    // The history was held for the old name, so it is dropped although the same project stays
    // current.
    EXPECT_FALSE(h.state().history.has_value());
    EXPECT_EQ(last_project(), "Show A2");
    EXPECT_EQ(dialog().projects, std::vector<std::string>{"Show A2"});
    EXPECT_FALSE(dialog().renaming.has_value());
    auto connection = memory();
    EXPECT_EQ(list_project_folders(connection, "Show A2").value(), std::vector<std::filesystem::path>{temp / "media"});
}

TEST_F(ProjectDialog, DeletingTheCurrentProjectFallsBackToTheDefault) {
    store_row("Show A", row_with_prefix("SA"));
    store_row("Show B", row_with_prefix("SB"));
    store_row(default_project_name, row_with_prefix("DEF"));
    switch_project(h.controller, "Show A");
    open_project_dialog(h.controller);

    ask_delete_project(h.store, "Show B");
    // Show B is not current, so its deletion touches just the list and the question.
    delete_project(h.controller, "Show B");
    EXPECT_EQ(h.state().current_project, "Show A");
    EXPECT_EQ(dialog().projects, (std::vector<std::string>{"_default", "Show A"}));
    EXPECT_FALSE(dialog().confirm_delete.has_value());

    ask_delete_project(h.store, "Show A");
    delete_project(h.controller, "Show A");
    // Falling back means no current project, not "_default" by name, and the remembered last
    // project is cleared with it. The working settings still come from the "_default" row, hence
    // DEF.
    EXPECT_FALSE(h.state().current_project.has_value());
    EXPECT_EQ(h.state().settings.prefix, "DEF");
    EXPECT_FALSE(last_project().has_value());
    EXPECT_EQ(dialog().projects, std::vector<std::string>{"_default"});

    // A project that is not stored: the question is withdrawn, nothing else.
    ask_delete_project(h.store, "Gone");
    delete_project(h.controller, "Gone");
    EXPECT_FALSE(dialog().confirm_delete.has_value());

    // With the dialog closed the project is still deleted.
    close_project_dialog(h.store);
    // The "_default" row can be deleted like another project's, and the action works from the name
    // it is given, not from the dialog.
    delete_project(h.controller, default_project_name);
    EXPECT_TRUE(stored_names().empty());
}

TEST_F(ProjectDialog, ResetStoresTheDefaultsOverAnExistingRow) {
    store_row(default_project_name, row_with_prefix("DEF"));
    store_row("Show A", row_with_prefix("SA"));
    // store_row writes to the database alone, so the row is loaded into the working settings here.
    // The ASSERT makes sure they differ from the defaults; otherwise the reset below would prove
    // nothing.
    edit([&](AppState& state) { apply_project_settings(state, default_project_name, h.controller.effects); });
    ASSERT_EQ(h.state().settings.prefix, "DEF");
    open_project_dialog(h.controller);

    // The current project (none: "_default") follows its reset at once.
    ask_reset_project(h.store, default_project_name);
    reset_project(h.controller, default_project_name);
    EXPECT_EQ(to_project_settings(h.state().settings), default_project_settings());
    EXPECT_EQ(stored_row(default_project_name), default_project_settings());
    EXPECT_FALSE(dialog().confirm_reset.has_value());

    // Another project's reset leaves the working settings alone.
    set_prefix(h.controller, "working");
    reset_project(h.controller, "Show A");
    EXPECT_EQ(h.state().settings.prefix, "working");
    EXPECT_EQ(stored_row("Show A"), default_project_settings());

    // No row: nothing stored, the question withdrawn.
    ask_reset_project(h.store, "Nothing");
    reset_project(h.controller, "Nothing");
    EXPECT_FALSE(stored_row("Nothing").has_value());
    EXPECT_FALSE(dialog().confirm_reset.has_value());
}

// The dialog answers a failing project memory as it answers a refusal (the question goes, nothing
// stored changes, the list is not reloaded), but only the failure is logged, as what was being done.
TEST_F(ProjectDialog, AMemoryThatFailsIsLoggedWhereARefusalIsNot) {
    store_row("Show A", row_with_prefix("SA"));
    store_row("Show B", row_with_prefix("SB"));
    open_project_dialog(h.controller);
    // The effects decide which memory the controller reaches, so swapping them makes its storage
    // fail and work again while state and dialog carry on.
    const EffectContext working = h.controller.effects;
    const EffectContext failing = testing::unopenable_memory(temp.path());
    struct Case {
        const char* why;
        bool fails;
        std::function<void()> ask_and_answer;
        // The expected start of the log. It stops after "IO error: " because the rest depends on
        // how opening fails.
        std::string logged;  // empty: nothing
    };
    const std::vector<Case> cases = {
        {"a rename onto a taken name is refused", false,
         [&] {
             start_rename_project(h.store, "Show A");
             set_rename_text(h.store, "Show B");
             rename_project(h.controller);
         },
         ""},
        {"a rename that fails", true,
         [&] {
             start_rename_project(h.store, "Show A");
             set_rename_text(h.store, "Show C");
             rename_project(h.controller);
         },
         "ovik: could not rename the project Show A to Show C: IO error: "},
        {"deleting what is not stored is refused", false,
         [&] {
             ask_delete_project(h.store, "Gone");
             delete_project(h.controller, "Gone");
         },
         ""},
        {"a delete that fails", true,
         [&] {
             ask_delete_project(h.store, "Show B");
             delete_project(h.controller, "Show B");
         },
         "ovik: could not delete the project Show B: IO error: "},
        {"resetting what has no row is refused", false,
         [&] {
             ask_reset_project(h.store, "Nothing");
             reset_project(h.controller, "Nothing");
         },
         ""},
        {"a reset that fails", true,
         [&] {
             ask_reset_project(h.store, "Show A");
             reset_project(h.controller, "Show A");
         },
         "ovik: could not reset the settings of the project Show A: IO error: "},
    };
    for (const auto& c : cases) {
        // Set anew for each case, since the cases share one dialog and one database; each must
        // leave both as it found them for the next to start right.
        h.controller.effects = c.fails ? failing : working;
        ::testing::internal::CaptureStderr();
        c.ask_and_answer();
        const std::string log = ::testing::internal::GetCapturedStderr();
        if (c.logged.empty()) {
            EXPECT_EQ(log, "") << c.why;
        } else {
            // rfind with position 0 can match only at the very start, so this checks that the log
            // begins with the expected text.
            EXPECT_EQ(log.rfind(c.logged, 0), 0U) << c.why << ": " << log;
            EXPECT_EQ(std::ranges::count(log, '\n'), 1) << c.why << ": logged once\n" << log;
        }
        // Compares the whole dialog: no question or rename may be left open, no rename text may
        // remain, and the list must be the one read at opening.
        EXPECT_EQ(dialog(), (ProjectDialogState{.projects = {"Show A", "Show B"}})) << c.why;
    }
    // The last case leaves the failing effects in place, yet this read works because the harness
    // reaches the database by its own way.
    EXPECT_EQ(stored_names(), (std::vector<std::string>{"Show A", "Show B"}));
    EXPECT_EQ(stored_row("Show A"), row_with_prefix("SA"));
    EXPECT_EQ(stored_row("Show B"), row_with_prefix("SB"));
}

// A project whose settings could not be loaded is current with the working copy it had; that copy
// must not reach the project's row once the memory works again.
TEST_F(ProjectDialog, SwitchingWhileTheMemoryFailsLogsItAndKeepsTheOtherSettingsOffTheRow) {
    store_row("Show A", row_with_prefix("SA"));
    store_row("Show B", row_with_prefix("SB"));
    switch_project(h.controller, "Show A");
    const EffectContext working = h.controller.effects;
    h.controller.effects = testing::unopenable_memory(temp.path());

    ::testing::internal::CaptureStderr();
    // Two steps fail in this one call, reading the row and remembering the project, so the log is
    // searched for both messages and not compared from its start.
    switch_project(h.controller, "Show B");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(h.state().current_project, "Show B");
    // Show B is current but still carries Show A's prefix; this is the mix that must not be saved.
    EXPECT_EQ(h.state().settings.prefix, "SA");
    EXPECT_NE(log.find("ovik: could not read the settings of the project Show B: IO error: "), std::string::npos) << log;
    EXPECT_NE(log.find("ovik: could not store the last project: IO error: "), std::string::npos) << log;
    EXPECT_EQ(last_project(), "Show A");

    h.controller.effects = working;
    // A change of prefix is normally saved to the current project's row at once. Here Show B's row
    // was never loaded, so neither it nor Show A's row may take the typed prefix.
    set_prefix(h.controller, "typed");
    EXPECT_EQ(stored_row("Show B"), row_with_prefix("SB"));
    EXPECT_EQ(stored_row("Show A"), row_with_prefix("SA"));
}

TEST_F(ProjectDialog, RowQuestionsClearOnlyWhatTheyReplace) {
    open_project_dialog(h.controller);
    // Reset asked on one row, rename started on another: both rows keep their state.
    ask_reset_project(h.store, "A");
    start_rename_project(h.store, "B");
    EXPECT_EQ(dialog().confirm_reset, "A");
    EXPECT_EQ(dialog().renaming, "B");
    // Asking to delete clears only the rename.
    ask_delete_project(h.store, "C");
    EXPECT_FALSE(dialog().renaming.has_value());
    EXPECT_EQ(dialog().confirm_reset, "A");
    EXPECT_EQ(dialog().confirm_delete, "C");
    // Starting a rename clears only the delete question.
    start_rename_project(h.store, "D");
    EXPECT_FALSE(dialog().confirm_delete.has_value());
    EXPECT_EQ(dialog().confirm_reset, "A");
    // Asking to reset clears a pending rename and a pending delete question.
    ask_delete_project(h.store, "E");
    start_rename_project(h.store, "F");
    ask_delete_project(h.store, "G");
    // Traced: the rename of F withdraws the question on E, the question on G ends that rename but
    // leaves its text, and the question on H withdraws G and takes the place of A. What remains is
    // the text F and the reset of H.
    ask_reset_project(h.store, "H");
    EXPECT_EQ(dialog(), (ProjectDialogState{.rename_text = "F", .confirm_reset = "H"}));
    cancel_reset_project(h.store);
    start_rename_project(h.store, "I");
    set_rename_text(h.store, "typed");
    // Cancelling a rename clears its text as well, unlike a delete question that merely displaces
    // it; the comparison with an empty dialog below depends on that.
    cancel_rename_project(h.store);
    ask_delete_project(h.store, "J");
    cancel_delete_project(h.store);
    EXPECT_EQ(dialog(), ProjectDialogState{});

    // Closed, the small actions and create/rename change nothing.
    close_project_dialog(h.store);
    // A copy of the entire state, taken after closing, so a change anywhere would show, including
    // a dialog opened again or a project made current.
    const AppState before = h.state();
    set_new_project_name(h.store, "x");
    create_project(h.controller);
    start_rename_project(h.store, "x");
    rename_project(h.controller);
    ask_reset_project(h.store, "x");
    EXPECT_EQ(h.state(), before);
}

}  // namespace
}  // namespace ovik
