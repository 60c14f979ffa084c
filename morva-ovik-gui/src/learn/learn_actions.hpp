#pragma once

// The learn dialog's actions: opening it for the selected job, editing the shown camera, moving
// between cameras, and "Apply" or "Cancel". All but open_learn_dialog change nothing while the
// dialog is closed.

#include <cstddef>
#include <string>

#include "actions/controller.hpp"
#include "state/app_state.hpp"

namespace ovik {

void open_learn_dialog(AppStore& store);
void set_learn_camera_key(AppStore& store, std::string key);
void set_learn_channel_label(AppStore& store, std::size_t row, const std::string& label);
void set_use_learned_labels(AppStore& store, bool on);
void learn_next_camera(AppStore& store);
void learn_previous_camera(AppStore& store);
// "Apply": replaces the project's camera identifiers and labels by the dialog's and stores them.
void save_learned_labels(Controller& controller);
// "Cancel".
void close_learn_dialog(AppStore& store);

}  // namespace ovik
