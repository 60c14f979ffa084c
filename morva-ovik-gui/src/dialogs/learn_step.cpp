#include "dialogs/learn_step.hpp"

namespace ovik {

void open_learn_step(AppStore& /*store*/) {
    // The learn dialog's opening joins here once its actions are in.
}

}  // namespace ovik
