#pragma once

// The set-up offered after a new project was created: the metadata wizard, the audio labels, both
// (the labels after the wizard) or neither.

#include "state/app_state.hpp"

namespace ovik {

void set_setup_metadata_wizard(AppStore& store, bool on);
void set_setup_audio_labels(AppStore& store, bool on);
// "Continue": closes the dialog and starts the ticked steps.
void confirm_setup_dialog(AppStore& store);
// "Skip": closes the dialog.
void close_setup_dialog(AppStore& store);

}  // namespace ovik
