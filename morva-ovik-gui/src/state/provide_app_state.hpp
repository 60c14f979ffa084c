#pragma once

#include <memory>

#include "events/effects.hpp"
#include "state/app_state.hpp"

namespace ovik {

// The root component's state: built with load_initial_state on the first call, the same store on
// every later one.
AppStore& provide_app_state(std::unique_ptr<AppStore>& slot, const EffectContext& context);

}  // namespace ovik
