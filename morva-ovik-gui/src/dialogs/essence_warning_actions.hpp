#pragma once

// The incomplete-packages warning: one job shown at a time, the others waiting in its queue.

#include "state/app_state.hpp"

namespace ovik {

// Queues the job behind the warning, or opens the warning for it; a job shown or waiting already
// changes nothing.
void show_essence_warning(AppState& state, JobId job_id);

// "OK": shows the first waiting job that is still listed and still incomplete, or closes.
void dismiss_essence_warning(AppStore& store);

}  // namespace ovik
