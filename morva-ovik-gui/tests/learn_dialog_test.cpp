// The learn dialog on scans of audio files whose package names carry a camera: the rows it shows,
// editing and moving between cameras, and the labels stored with the project and used in names.

#include <gtest/gtest.h>

#include "analysis/job_analysis.hpp"
#include "learn/learn_actions.hpp"
#include "learn/learn_rows.hpp"
#include "memory/mod.hpp"
#include "projects/project_selection.hpp"
#include "support/controller_harness.hpp"
#include "support/gui_fixtures.hpp"

namespace ovik {
namespace {

using testing::ControllerHarness;
using testing::MemoryDbScope;
using testing::ScratchFolder;

// Scans audio and video fixtures, opens the learn dialog on the selected job, and follows the
// typed values through saving into the settings, the stored project and the proposed file names.
// The dialog is a copy of rows inside the state: the edit actions change that copy, saving moves
// it into the settings and the memory, and closing throws it away. Identifiers and labels travel
// separately, one map from camera to identifier and one from identifier to the label of each
// channel. A dialog must be open before any edit has an effect.
const std::string cama_video = "SHOW_CAMA_230415_1010.V01.0B1C2D04.mxf";
const std::string cama_a1 = "SHOW_CAMA_230415_1010.A01.0B1C2D05.mxf";
const std::string cama_a2 = "SHOW_CAMA_230415_1010.A02.0B1C2D06.mxf";
const std::string camb_a1 = "SHOW_CAMB_230415_1111.A01.0B1C2D07.mxf";

class LearnDialogFlow : public ::testing::Test {
protected:
    JobId scan(const std::filesystem::path& folder, const std::vector<std::string>& files) {
        testing::copy_fixtures(testing::gui_fixtures_folder(), folder, files);
        add_source_folder(h.controller, {folder});
        const JobId id = h.state().jobs.back().id;
        h.run_jobs();
        return id;
    }
    // Reads through a new connection, so it shows what was stored and not what the state holds. A
    // failed read is folded into the same empty result as a project without a row.
    std::optional<ProjectSettings> stored() {
        auto memory = open_memory();
        EXPECT_TRUE(memory.has_value());
        return load_project_settings(*memory, "_default").value_or(std::nullopt);
    }
    std::string new_name_of(const std::string& old_name) { return testing::proposed_name(h.state(), old_name); }

    ScratchFolder temp;
    // Built after temp and before h, because it needs the scratch path and must be in place when
    // the initial state is loaded.
    MemoryDbScope db{temp.path()};
    ControllerHarness h{load_initial_state(EffectContext{})};
};

TEST_F(LearnDialogFlow, LabelsAreLearnedPerCameraStoredAndUsedInNames) {
    scan(temp / "card", {cama_video, cama_a1, cama_a2, camb_a1});
    open_learn_dialog(h.store);
    ASSERT_TRUE(h.state().learn_dialog.has_value());
    // The video file adds no channel, so CAMA lists just its two audio tracks. Each identifier
    // starts out equal to its camera and each label starts empty.
    const LearnDialogState opened{{{"CAMA", "CAMA", {{"A01", ""}, {"A02", ""}}}, {"CAMB", "CAMB", {{"A01", ""}}}},
                                  0,
                                  false};
    EXPECT_EQ(*h.state().learn_dialog, opened);

    // The padding shows when trimming happens: a label is trimmed as it is entered, an identifier
    // keeps its spaces in the dialog and is trimmed on saving.
    set_learn_camera_key(h.store, "  Sound ");
    set_learn_channel_label(h.store, 0, "  MixL\t");
    set_learn_channel_label(h.store, 1, "MixR");
    set_learn_channel_label(h.store, 2, "ignored");  // no third channel
    learn_previous_camera(h.store);                  // already on the first camera
    EXPECT_EQ(h.state().learn_dialog->step, 0U);
    learn_next_camera(h.store);
    learn_next_camera(h.store);  // already on the last camera
    EXPECT_EQ(h.state().learn_dialog->step, 1U);
    set_learn_channel_label(h.store, 0, "   ");  // blank: not stored
    set_use_learned_labels(h.store, true);
    EXPECT_EQ(h.state().learn_dialog->cameras[0].key, "  Sound ");  // as typed
    EXPECT_EQ(h.state().learn_dialog->cameras[0].channels[0].label, "MixL");

    save_learned_labels(h.controller);
    EXPECT_FALSE(h.state().learn_dialog.has_value());
    const AudioLabels labels{{"Sound", {{"A01", "MixL"}, {"A02", "MixR"}}}};
    // CAMB has no entry in either map: its only label was blank, and its identifier is still the
    // camera's own name, which needs no mapping.
    const CameraKeys keys{{"CAMA", "Sound"}};
    EXPECT_EQ(h.state().settings.audio_labels, labels);
    EXPECT_EQ(h.state().settings.audio_camera_keys, keys);
    EXPECT_TRUE(h.state().settings.use_audio_labels);
    // The state was checked above; this checks that the same values reached the default project's
    // row.
    const auto row = stored();
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->audio_labels, labels);
    EXPECT_EQ(row->audio_camera_keys, keys);
    EXPECT_TRUE(row->use_audio_labels);

    // The labels name the audio files of that camera; the other camera keeps its plain track.
    EXPECT_NE(new_name_of(cama_a1).find("MixL_A01"), std::string::npos) << new_name_of(cama_a1);
    EXPECT_NE(new_name_of(cama_a2).find("MixR_A02"), std::string::npos) << new_name_of(cama_a2);
    // The video and audio names share one scheme, so the test looks for the start of either label
    // to show that CAMA's labels do not leak to CAMB.
    EXPECT_EQ(new_name_of(camb_a1).find("Mix"), std::string::npos) << new_name_of(camb_a1);

    // Opening again shows the saved identifier and labels; applying unchanged keeps both maps.
    open_learn_dialog(h.store);
    // This reference leads into the dialog inside the state, so it must not be used after the save
    // below, which removes that dialog.
    const auto& again = h.state().learn_dialog->cameras;
    EXPECT_EQ(again[0].camera, "CAMA");
    EXPECT_EQ(again[0].key, "Sound");
    EXPECT_EQ(again[0].channels[1].label, "MixR");
    EXPECT_TRUE(h.state().learn_dialog->use_labels);
    save_learned_labels(h.controller);
    EXPECT_EQ(h.state().settings.audio_labels, labels);
    EXPECT_EQ(h.state().settings.audio_camera_keys, keys);
}

TEST_F(LearnDialogFlow, IdentifiersDecideWhereLabelsGoAndOnlyTheShownCamerasAreKept) {
    scan(temp / "card", {cama_a1, cama_a2, camb_a1});
    {
        // The write handle lives until the block ends, so both maps are changed under one handle,
        // which is given up before the dialog actions write.
        auto state = h.store.write();
        // CAMZ does not occur in the scanned files. It stands for what an earlier job left behind,
        // and saving replaces the maps instead of merging into them.
        state->settings.audio_camera_keys = {{"CAMZ", "Old"}};
        state->settings.audio_labels = {{"Old", {{"A01", "Boom"}}}};
    }
    struct Case {
        const char* what;
        std::string key_a;
        std::string key_b;
        AudioLabels labels;
        CameraKeys keys;
    };
    // A blank identifier falls back to the camera name, and " CAMB " equals its camera once
    // trimmed, so neither is stored as a mapping. With "Same" for both, CAMA first stores A01 as
    // "A", then CAMB overwrites that channel with "B", while both cameras keep their mapping.
    // CAMA's A02 stays unlabelled and so appears in none of the results.
    const std::vector<Case> cases = {
        {"empty identifier", "  ", "CAMB", {{"CAMA", {{"A01", "A"}}}, {"CAMB", {{"A01", "B"}}}}, {}},
        {"identifier equal to the camera", "CAMA", " CAMB ", {{"CAMA", {{"A01", "A"}}}, {"CAMB", {{"A01", "B"}}}}, {}},
        {"one identifier for both: the later camera wins", "Same", "Same", {{"Same", {{"A01", "B"}}}},
         {{"CAMA", "Same"}, {"CAMB", "Same"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open_learn_dialog(h.store);
        set_learn_camera_key(h.store, c.key_a);
        set_learn_channel_label(h.store, 0, "A");
        learn_next_camera(h.store);
        set_learn_camera_key(h.store, c.key_b);
        set_learn_channel_label(h.store, 0, "B");
        save_learned_labels(h.controller);
        EXPECT_EQ(h.state().settings.audio_labels, c.labels);
        EXPECT_EQ(h.state().settings.audio_camera_keys, c.keys);  // CAMZ of another job is gone
        // Clears the mappings so that a following case opens with each camera under its own name.
        // The labels may stay, because every case types both of them again.
        h.store.write()->settings.audio_camera_keys.clear();
    }
}

TEST_F(LearnDialogFlow, CancelLeavesTheSettingsAndTheMemoryAlone) {
    scan(temp / "card", {cama_a1});
    // A copy of the settings, so later edits to the state cannot change what they are compared
    // with.
    const auto before = h.state().settings;
    open_learn_dialog(h.store);
    set_learn_camera_key(h.store, "X");
    set_learn_channel_label(h.store, 0, "L");
    set_use_learned_labels(h.store, true);
    close_learn_dialog(h.store);
    EXPECT_FALSE(h.state().learn_dialog.has_value());
    EXPECT_EQ(h.state().settings, before);
    // Not even a default row may exist: neither the scan nor the cancelled dialog writes to the
    // project memory.
    EXPECT_FALSE(stored().has_value());
    // Re-opening rebuilds the rows: the cancelled edits are gone.
    open_learn_dialog(h.store);
    EXPECT_EQ(h.state().learn_dialog->cameras.at(0).key, "CAMA");
    EXPECT_EQ(h.state().learn_dialog->cameras.at(0).channels.at(0).label, "");
}

TEST_F(LearnDialogFlow, NoReadableAudioCameraOpensNothingAndClosesAnOpenDialog) {
    scan(temp / "cams", {cama_a1});
    open_learn_dialog(h.store);
    // Shows that this job can open the dialog, so the refusals below come from the changed
    // conditions.
    ASSERT_TRUE(h.state().learn_dialog.has_value());

    struct Case {
        const char* what;
        std::string folder;
        std::vector<std::string> files;
    };
    const std::vector<Case> cases = {
        {"video only", "video", {cama_video}},
        {"no camera in the package name", "plain", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty file list marks the case whose file comes from the core fixtures, which the
        // scan helper does not copy from.
        if (c.files.empty()) {
            testing::copy_fixtures(testing::core_fixtures_folder(), temp / c.folder, {"PCM24_25.A01.0A1B2C0B.mxf"});
            add_source_folder(h.controller, {temp / c.folder});
            h.run_jobs();
        } else {
            scan(temp / c.folder, c.files);
        }
        // A dialog is planted first. Without it the check below would also pass if opening did
        // nothing at all, and the test is about closing the old one.
        h.store.write()->learn_dialog = LearnDialogState{{{"X", "X", {}}}, 0, false};
        open_learn_dialog(h.store);
        EXPECT_FALSE(h.state().learn_dialog.has_value());
    }

    // Settings that make no Namer close it too; without a selected job nothing changes.
    on_select_job(h.store, 0);
    h.store.write()->settings.slash_mode = slash_mode_from_text("sideways");
    h.store.write()->learn_dialog = LearnDialogState{{{"X", "X", {}}}, 0, false};
    open_learn_dialog(h.store);
    EXPECT_FALSE(h.state().learn_dialog.has_value());
    // With no job selected the call returns before touching the dialog, so the planted one must
    // still be there.
    h.store.write()->selected_job.reset();
    h.store.write()->learn_dialog = LearnDialogState{{{"X", "X", {}}}, 0, false};
    open_learn_dialog(h.store);
    EXPECT_TRUE(h.state().learn_dialog.has_value());
}

TEST(LearnRows, ChannelsSortByTheirNumberThenByBytes) {
    // These labels cover the ways a number can fail to parse: "A" has no digits, "Ax" has a
    // letter, and 4294967296 is 2^32, one more than 32 bits hold. "A+3" does parse, as 3, and
    // therefore lands between A2 and A10. By plain bytes A10 would come before A2.
    const CameraChannels cameras{{"CAM", {"A10", "A2", "A01", "A+3", "Ax", "A4294967296", "A"}}};
    const auto rows = learn_rows_from_labels(cameras, WorkingSettings{});
    ASSERT_EQ(rows.size(), 1U);
    std::vector<std::string> order;
    for (const auto& channel : rows[0].channels) order.push_back(channel.channel);
    // No number (nothing after the letter, a letter, above 32 bits) sorts as 0, in byte order.
    EXPECT_EQ(order, (std::vector<std::string>{"A", "A4294967296", "Ax", "A01", "A2", "A+3", "A10"}));
    EXPECT_TRUE(compare_track_labels("A02", "A10"));
    // 4294967295 is the largest value that fits in 32 bits, so both labels are compared as numbers
    // and the larger one does not come first.
    EXPECT_FALSE(compare_track_labels("A4294967295", "A4294967294"));
}

TEST(LearnActions, EveryActionButOpenChangesNothingWhileTheDialogIsClosed) {
    testing::ControllerHarness h;
    AppStore& store = h.store;
    // A full copy of the state, so the single comparison at the end catches a change anywhere in
    // it, including settings touched by the save.
    const AppState before = store.read();
    set_learn_camera_key(store, "X");
    set_learn_channel_label(store, 0, "L");
    set_use_learned_labels(store, true);
    learn_next_camera(store);
    learn_previous_camera(store);
    save_learned_labels(h.controller);
    close_learn_dialog(store);
    EXPECT_EQ(store.read(), before);
}

}  // namespace
}  // namespace ovik
