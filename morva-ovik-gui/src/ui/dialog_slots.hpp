#pragma once

// Which dialogs the root places, decided in one function. The "/" dialog and the rollback dialog
// hide every other dialog but each other; the wizard and the learn dialog hide the project
// dialog and the incomplete-packages dialog; the project dialog hides the incomplete-packages
// dialog. A hidden dialog keeps its record and shows again once the dialogs hiding it close.
// A placed dialog still draws nothing while its own record is unset.

#include <vector>

#include "state/app_state.hpp"
#include "ui/app_view.hpp"
#include "web_view/node.hpp"

namespace ovik::ui {

// The placed dialogs, in the order they are drawn.
std::vector<DialogKind> placed_dialogs(const AppState& state);

// The placed dialogs' nodes, each keyed by its slot (dialog_table.hpp).
std::vector<web_view::Node> dialog_slots(const AppView& view);

}  // namespace ovik::ui
