#pragma once

// Where the set-up and the end of the metadata wizard hand over to the audio-label learning.

#include "state/app_state.hpp"

namespace ovik {

// Opens the learn dialog for the selected job. Takes the state itself: call it with no write open.
void open_learn_step(AppStore& store);

}  // namespace ovik
