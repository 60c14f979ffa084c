/*
 * Edits the learn dialog, a draft held in the app state. Its rows are built from the selected
 * job's scan and the project's settings, and those settings stay as they are until
 * save_learned_labels writes the draft back. Each action holds the store's write access while it
 * runs, and the camera edits find their row through shown_camera, by the dialog's step.
 */
#include "learn/learn_actions.hpp"

#include "learn/learn_rows.hpp"
#include "projects/project_selection.hpp"
#include "text/utf8.hpp"

namespace ovik {
namespace {

// Null when the dialog is closed or its step is past the last camera. The pointer leads into the
// state, so it may be used only while the caller holds its write access.
LearnCamera* shown_camera(AppState& state) {
    if (!state.learn_dialog) return nullptr;
    auto& dialog = *state.learn_dialog;
    if (dialog.step >= dialog.cameras.size()) return nullptr;
    return &dialog.cameras[dialog.step];
}

}  // namespace

void open_learn_dialog(AppStore& store) {
    auto state = store.write();
    const auto* job = find_selected_job(*state);
    if (job == nullptr || !job->scan) return;
    auto cameras = audio_channels_by_camera(job->scan->files, state->settings);
    // Without a Namer or a readable audio camera there is nothing to label, so a dialog that was
    // already open is closed too.
    if (!cameras || cameras->empty()) {
        state->learn_dialog.reset();
        return;
    }
    state->learn_dialog =
        LearnDialogState{learn_rows_from_labels(*cameras, state->settings), 0, state->settings.use_audio_labels};
}

void set_learn_camera_key(AppStore& store, std::string key) {
    auto state = store.write();
    if (auto* camera = shown_camera(*state)) camera->key = std::move(key);
}

void set_learn_channel_label(AppStore& store, std::size_t row, const std::string& label) {
    auto state = store.write();
    auto* camera = shown_camera(*state);
    if (camera == nullptr || row >= camera->channels.size()) return;
    // Trimmed here, so a label of blanks is kept as empty and save_learned_labels leaves it out.
    camera->channels[row].label = std::string(trim_unicode(label));
}

void set_use_learned_labels(AppStore& store, bool on) {
    auto state = store.write();
    if (state->learn_dialog) state->learn_dialog->use_labels = on;
}

void learn_next_camera(AppStore& store) {
    auto state = store.write();
    if (!state->learn_dialog) return;
    auto& dialog = *state->learn_dialog;
    // With three cameras step stops at 2. Comparing step + 1 avoids size() - 1, which would wrap
    // round on an empty list.
    if (dialog.step + 1 < dialog.cameras.size()) ++dialog.step;
}

void learn_previous_camera(AppStore& store) {
    auto state = store.write();
    if (!state->learn_dialog) return;
    auto& dialog = *state->learn_dialog;
    if (dialog.step > 0) --dialog.step;
}

void save_learned_labels(Controller& controller) {
    auto state = controller.state.write();
    if (!state->learn_dialog) return;
    LearnDialogState dialog = std::move(*state->learn_dialog);
    state->learn_dialog.reset();

    CameraKeys keys;
    AudioLabels labels;
    for (const auto& camera : dialog.cameras) {
        std::string identifier(trim_unicode(camera.key));
        // A blank identifier falls back to the camera's name, and only a differing one is stored:
        // camera "A" with the key " B " gives keys["A"] = "B", with the key "A" or blanks no
        // entry.
        if (identifier.empty()) identifier = camera.camera;
        if (identifier != camera.camera) keys[camera.camera] = identifier;
        ChannelLabels channels;
        for (const auto& channel : camera.channels) {
            if (!channel.label.empty()) channels[channel.channel] = channel.label;
        }
        // Filed under the identifier, because learn_rows_from_labels looks labels up by it.
        if (!channels.empty()) labels.insert_or_assign(identifier, std::move(channels));
    }
    state->settings.audio_labels = std::move(labels);
    state->settings.audio_camera_keys = std::move(keys);
    state->settings.use_audio_labels = dialog.use_labels;
    save_current_project(*state, controller.effects);
}

void close_learn_dialog(AppStore& store) {
    auto state = store.write();
    state->learn_dialog.reset();
}

}  // namespace ovik
