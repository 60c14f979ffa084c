// The whole controller driven without a window, from an empty project memory: a scan of new media
// offers the project dialog, a project is created and set up (wizard, then audio labels), the clip
// is renamed with the learned labels and the run is rolled back. Real MXF files in a temporary
// folder, a real project database, every job run on the test thread.

#include <gtest/gtest.h>

#include "actions/controller.hpp"
#include "analysis/job_analysis.hpp"
#include "dialogs/setup_dialog_actions.hpp"
#include "learn/learn_actions.hpp"
#include "naming/mod.hpp"
#include "projects/project_dialog_actions.hpp"
#include "projects/project_selection.hpp"
#include "support/dialog_harness.hpp"
#include "wizard/wizard_actions.hpp"

namespace ovik {
namespace {

class WholeController : public testing::DialogTest {};

TEST_F(WholeController, FromAnEmptyMemoryThroughSetUpToARenamedAndRolledBackClip) {
    const std::vector<std::string> originals = {"NIGHT-C01-230415.A01.0B000002.mxf", "NIGHT-C01-230415.A02.0B000003.mxf",
                                                "NIGHT-C01-230415.V01.0B000001.mxf"};
    std::vector<testing::FixtureCopy> copies;
    for (const auto& name : originals) copies.push_back({name, ""});
    const auto card = folder_of("card", copies);

    // Start: nothing stored, so the state the window starts from is the initial one the harness holds.
    ASSERT_EQ(load_initial_state(EffectContext{}), h.state());

    // A new folder under the default project: after its scan the project dialog is offered.
    const JobId job = scan(card);
    ASSERT_EQ(h.job(job).status, JobStatus(job_status::Ready{}));
    ASSERT_EQ(h.job(job).scan->files.size(), 3U);
    ASSERT_TRUE(h.state().project_dialog.has_value());
    EXPECT_TRUE(h.state().project_dialog->projects.empty());
    EXPECT_FALSE(h.state().project_dialog->media_differs);
    EXPECT_FALSE(h.state().slash_dialog || h.state().essence_dialog || h.state().wizard_dialog);

    // Create the project; the set-up opens for the scanned job. Tick both steps.
    set_new_project_name(h.store, "  Night Shift ");
    create_project(h.controller);
    EXPECT_EQ(h.state().current_project, "Night Shift");
    ASSERT_TRUE(h.state().setup_dialog.has_value());
    EXPECT_EQ(h.state().setup_dialog->job_id, job);
    set_setup_audio_labels(h.store, true);
    confirm_setup_dialog(h.store);

    // The wizard asks about the clip's name; its guessed roles read the camera C01.
    ASSERT_TRUE(h.state().wizard_dialog.has_value());
    const auto& wizard = *h.state().wizard_dialog;
    EXPECT_EQ(wizard.name, "NIGHT-C01-230415");
    EXPECT_TRUE(wizard.learn_after);
    ASSERT_EQ(wizard.parts.size(), 3U);
    EXPECT_EQ(wizard.parts[1].role, Segment::Camera);
    confirm_wizard_names(h.controller);
    EXPECT_FALSE(h.state().wizard_dialog.has_value());

    // The learn dialog follows: camera C01 with channels A01 and A02.
    ASSERT_TRUE(h.state().learn_dialog.has_value());
    ASSERT_EQ(h.state().learn_dialog->cameras.size(), 1U);
    const auto& camera = h.state().learn_dialog->cameras[0];
    EXPECT_EQ(camera.camera, "C01");
    ASSERT_EQ(camera.channels.size(), 2U);
    set_learn_camera_key(h.store, "Cam1");
    set_learn_channel_label(h.store, 0, " Boom ");
    set_learn_channel_label(h.store, 1, "Lav");
    set_use_learned_labels(h.store, true);
    save_learned_labels(h.controller);
    EXPECT_FALSE(h.state().learn_dialog.has_value());

    // Everything the set-up decided is stored with the project.
    {
        auto connection = memory();
        auto row = load_project_settings(connection, "Night Shift").value();
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->convention, (NameConvention{U'-', {Segment::Project, Segment::Camera, Segment::Date}}));
        EXPECT_EQ(row->audio_camera_keys, (AudioCameraKeys{{"C01", "Cam1"}}));
        EXPECT_EQ(row->audio_labels, (AudioLabels{{"Cam1", {{"A01", "Boom"}, {"A02", "Lav"}}}}));
        EXPECT_TRUE(row->use_audio_labels);
        EXPECT_EQ(get_last_project(connection).value(), "Night Shift");
    }

    // Process in place: the sound files carry their labels.
    on_process(h.controller);
    ASSERT_EQ(h.job(job).status, JobStatus(job_status::Processing{0, 0}));
    h.run_jobs();
    ASSERT_EQ(h.job(job).status, JobStatus(job_status::Done{}));
    const auto& report = *h.job(job).report;
    EXPECT_TRUE(report.failed.empty());
    EXPECT_TRUE(report.problems.empty());
    const std::vector<std::string> renamed = testing::file_names(card);
    EXPECT_EQ(renamed, (std::vector<std::string>{"NIGHT-C01-230415_Lo_Boom_A01.mxf", "NIGHT-C01-230415_Lo_Lav_A02.mxf",
                                                 "NIGHT-C01-230415_Lo_V01.mxf", "rollback.ovik"}));
    {
        auto connection = memory();
        EXPECT_EQ(list_project_folders(connection, "Night Shift").value(), std::vector<std::filesystem::path>{card});
        EXPECT_EQ(get_media_signature(connection, "Night Shift").value(), "NIGHT-C01-230415|A");
    }

    // Roll the run back from the Processed column.
    on_rollback_run(h.controller, job);
    h.run_jobs();
    EXPECT_EQ(h.job(job).status, JobStatus(job_status::RolledBack{}));
    EXPECT_EQ(h.job(job).message, "Rollback complete: 3 restored, 0 failed");
    std::vector<std::string> restored = originals;
    restored.push_back("rollback.ovik");
    std::sort(restored.begin(), restored.end());
    EXPECT_EQ(testing::file_names(card), restored);
}

}  // namespace
}  // namespace ovik
