#pragma once

// The metadata wizard's actions: the camera-angle step, the naming step with its roles and
// preview, and storing the confirmed convention (in the project with "Remember for this show").

#include <cstddef>

#include "actions/controller.hpp"
#include "state/app_state.hpp"

namespace ovik {

// Opens the wizard for the selected scanned job (else the first scanned job): the angle step for
// two or more cameras, else the naming step. A job without candidate names closes the wizard.
void open_wizard_dialog(AppStore& store);
void toggle_wizard_angle(AppStore& store, std::size_t row);
void confirm_wizard_angles(AppStore& store);
void cycle_wizard_part_role(AppStore& store, std::size_t part);
void set_wizard_remember(AppStore& store, bool on);
// "OK": stores this name's convention and moves on.
void confirm_wizard_names(Controller& controller);
// "Skip" (and "Cancel" on the angle step): moves on without storing.
void skip_wizard_name(AppStore& store);

}  // namespace ovik
