#include "dialogs/setup_dialog_actions.hpp"

#include "learn/learn_actions.hpp"
#include "wizard/wizard_actions.hpp"

namespace ovik {

void set_setup_metadata_wizard(AppStore& store, bool on) {
    auto state = store.write();
    if (state->setup_dialog) state->setup_dialog->metadata_wizard = on;
}

void set_setup_audio_labels(AppStore& store, bool on) {
    auto state = store.write();
    if (state->setup_dialog) state->setup_dialog->audio_labels = on;
}

void confirm_setup_dialog(AppStore& store) {
    std::optional<SetupDialogState> setup;
    {
        auto state = store.write();
        setup = std::exchange(state->setup_dialog, std::nullopt);
    }
    if (!setup) return;
    if (setup->metadata_wizard) {
        open_wizard_dialog(store);
        if (setup->audio_labels) {
            auto state = store.write();
            if (state->wizard_dialog) state->wizard_dialog->learn_after = true;
        }
        return;
    }
    if (setup->audio_labels) {
        {
            auto state = store.write();
            // A card removed meanwhile is not selected again: the labels would be learned from
            // another job, or the selection would name a card that is gone.
            if (find_job(*state, setup->job_id) == nullptr) return;
            state->selected_job = setup->job_id;
        }
        open_learn_dialog(store);
    }
}

void close_setup_dialog(AppStore& store) {
    auto state = store.write();
    state->setup_dialog.reset();
}

}  // namespace ovik
