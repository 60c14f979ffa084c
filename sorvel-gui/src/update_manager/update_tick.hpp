#pragma once

// The update manager's driver. The window's main loop calls `tick` every 500 ms, the first time as
// soon as its content is mounted: the first call asks for the one automatic check of the run; every
// later call takes what the workers have sent and then starts a requested check, in that order, so
// a result that arrived is applied before a new check can start. Nothing here waits or draws.

#include "update_manager/update_manager_state.hpp"
#include "update_manager/update_workers.hpp"

namespace sorvel {

class UpdateTick {
public:
    // Period at which the window's loop calls `tick`.
    static constexpr int period_ms = 500;

    void tick(UpdateManagerState& state, UpdateWorkers& workers);

private:
    bool requested_ = false;
};

}  // namespace sorvel
