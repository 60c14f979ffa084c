/*
 * Creates the application's store on first use; the caller's slot owns it, so the returned
 * reference lasts only as long as the slot keeps that store.
 */
#include "state/provide_app_state.hpp"

#include "projects/project_selection.hpp"

namespace ovik {

AppStore& provide_app_state(std::unique_ptr<AppStore>& slot, const EffectContext& context) {
    if (!slot) slot = std::make_unique<AppStore>(load_initial_state(context));
    return *slot;
}

}  // namespace ovik
