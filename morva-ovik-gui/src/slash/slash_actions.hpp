#pragma once

// The "/" dialog's buttons. Each closes the dialog first; with the dialog closed they change
// nothing. The decisions go into the job's own "/" choices, which its analysis and plan use.

#include <string>

#include "actions/controller.hpp"
#include "state/app_state.hpp"

namespace ovik {

// An option button: the handling (left, right or combine) that the dialog's buttons will
// apply; the joiner stays. Nothing while the dialog is closed.
void set_slash_choice(AppStore& store, TextChoice<SlashMode> choice);

// "OK": decides the shown name and opens the dialog for the next one with the same choice.
void apply_slash_choice(AppStore& store);
// "Apply to All": the choice for the shown name and every remaining one.
void apply_slash_choice_to_all(AppStore& store);
// "Remember": as "Apply to All", and the choice becomes the project's remembered "/" handling.
void remember_slash_choice(Controller& controller);

}  // namespace ovik
