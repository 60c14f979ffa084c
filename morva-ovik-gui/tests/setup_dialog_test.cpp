// The set-up dialog after a new project, through the controller on copied fixtures and a real
// project database: its four combinations and "Skip".

#include <gtest/gtest.h>

#include "actions/controller.hpp"
#include "dialogs/setup_dialog_actions.hpp"
#include "projects/project_dialog_actions.hpp"
#include "support/dialog_harness.hpp"
#include "wizard/wizard_actions.hpp"

namespace ovik {
namespace {

class SetupDialog : public testing::DialogTest {
protected:
    SetupDialog() {
        // Two scanned jobs: the set-up is for the clip with sound; the other one is selected later.
        clip = scan(folder_of("card", {{"NIGHT-C01-230415.V01.0B000001.mxf", ""},
                                       {"NIGHT-C01-230415.A01.0B000002.mxf", ""}}));
        edit([](AppState& state) { state.project_dialog.reset(); });
        open_project_dialog(h.controller);
        set_new_project_name(h.store, "Night Shift");
        edit([&](AppState& state) { state.selected_job = clip; });
        create_project(h.controller);
        other = scan(folder_of("plain", {{"PLAIN.V01.0B000005.mxf", ""}}));
        // The convention that reads the clip's camera, as a wizard run before would have left it.
        edit([](AppState& state) {
            state.project_dialog.reset();
            state.settings.convention = NameConvention{U'-', {Segment::Project, Segment::Camera, Segment::Date}};
        });
    }
    void tick(bool wizard, bool labels) {
        set_setup_metadata_wizard(h.store, wizard);
        set_setup_audio_labels(h.store, labels);
    }

    JobId clip = 0;
    JobId other = 0;
};

TEST_F(SetupDialog, OpensTickedForTheWizardOnly) {
    EXPECT_EQ(h.state().setup_dialog,
              (SetupDialogState{.project = "Night Shift", .job_id = clip, .metadata_wizard = true, .audio_labels = false}));
    EXPECT_EQ(h.state().selected_job, other);
}

TEST_F(SetupDialog, NeitherTickedOnlyCloses) {
    tick(false, false);
    const AppState before = h.state();
    confirm_setup_dialog(h.store);
    AppState expected = before;
    expected.setup_dialog.reset();
    EXPECT_EQ(h.state(), expected);
}

TEST_F(SetupDialog, LabelsAloneSelectTheSetUpsJobAndOpenTheLearnDialog) {
    tick(false, true);
    confirm_setup_dialog(h.store);
    EXPECT_FALSE(h.state().setup_dialog.has_value());
    EXPECT_EQ(h.state().selected_job, clip);
    EXPECT_FALSE(h.state().wizard_dialog.has_value());
    ASSERT_TRUE(h.state().learn_dialog.has_value());
    ASSERT_EQ(h.state().learn_dialog->cameras.size(), 1U);
    EXPECT_EQ(h.state().learn_dialog->cameras[0].camera, "C01");
}

TEST_F(SetupDialog, LabelsForARemovedJobKeepTheSelectionAndOpenNothing) {
    on_remove_job(h.store, clip);
    tick(false, true);
    confirm_setup_dialog(h.store);
    EXPECT_FALSE(h.state().setup_dialog.has_value());
    EXPECT_EQ(h.state().selected_job, other);
    EXPECT_FALSE(h.state().learn_dialog.has_value());
}

TEST_F(SetupDialog, TheWizardAloneOpensForTheSelectedJobWithoutLearning) {
    // The wizard reads the selected job, not the set-up's: select the clip first.
    edit([&](AppState& state) { state.selected_job = clip; });
    confirm_setup_dialog(h.store);
    ASSERT_TRUE(h.state().wizard_dialog.has_value());
    EXPECT_EQ(h.state().wizard_dialog->name, "NIGHT-C01-230415");
    EXPECT_FALSE(h.state().wizard_dialog->learn_after);
    skip_wizard_name(h.store);
    EXPECT_FALSE(h.state().learn_dialog.has_value());
}

TEST_F(SetupDialog, BothTickedLearnAfterTheWizardEnds) {
    edit([&](AppState& state) { state.selected_job = clip; });
    tick(true, true);
    confirm_setup_dialog(h.store);
    ASSERT_TRUE(h.state().wizard_dialog.has_value());
    EXPECT_TRUE(h.state().wizard_dialog->learn_after);
    EXPECT_FALSE(h.state().learn_dialog.has_value());
    confirm_wizard_names(h.controller);
    EXPECT_FALSE(h.state().wizard_dialog.has_value());
    EXPECT_TRUE(h.state().learn_dialog.has_value());
}

TEST_F(SetupDialog, BothTickedWithoutAWizardOpenNothing) {
    // The selected job's only name has no delimiter: no wizard, so no learning either.
    tick(true, true);
    confirm_setup_dialog(h.store);
    EXPECT_FALSE(h.state().wizard_dialog.has_value());
    EXPECT_FALSE(h.state().learn_dialog.has_value());
    EXPECT_EQ(h.state().selected_job, other);
}

TEST_F(SetupDialog, SkipLeavesTheNewProjectCurrentAndStored) {
    close_setup_dialog(h.store);
    EXPECT_FALSE(h.state().setup_dialog.has_value());
    EXPECT_EQ(h.state().current_project, "Night Shift");
    auto connection = memory();
    EXPECT_TRUE(load_project_settings(connection, "Night Shift").value().has_value());
    // Closed, the actions change nothing.
    const AppState before = h.state();
    set_setup_audio_labels(h.store, true);
    confirm_setup_dialog(h.store);
    EXPECT_EQ(h.state(), before);
}

}  // namespace
}  // namespace ovik
