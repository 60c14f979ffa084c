/*
 * Spends the first call on setting a flag for later, then makes each further call one
 * poll-and-start round.
 */
#include "update_manager/update_tick.hpp"

namespace sorvel {

void UpdateTick::tick(UpdateManagerState& state, UpdateWorkers& workers) {
    if (!requested_) {
        requested_ = true;
        state.auto_check_requested = true;  // once per run
        return;
    }
    poll_update_channels(state);
    start_pending_check(state, workers);
}

}  // namespace sorvel
