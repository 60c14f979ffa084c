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

enum class DialogSlot { Slash, Rollback, Wizard, Learn, VariablesHelp, Setup, Project, Essence };

// The placed dialogs, in the order they are drawn.
std::vector<DialogSlot> placed_dialogs(const AppState& state);

const char* dialog_slot_name(DialogSlot slot);

// The placed dialogs' nodes, each keyed by its slot so that one dialog never takes over another's
// elements when a dialog above it closes.
std::vector<web_view::Node> dialog_slots(const AppView& view);

// One component per dialog; each returns nothing while its record is unset.
std::vector<web_view::Node> slash_dialog_modal(const AppView& view);
std::vector<web_view::Node> rollback_dialog_modal(const AppView& view);
std::vector<web_view::Node> wizard_dialog_modal(const AppView& view);
std::vector<web_view::Node> learn_dialog_modal(const AppView& view);
std::vector<web_view::Node> variables_help_dialog_modal(const AppView& view);
std::vector<web_view::Node> setup_dialog_modal(const AppView& view);
std::vector<web_view::Node> project_dialog_modal(const AppView& view);
std::vector<web_view::Node> essence_dialog_modal(const AppView& view);

}  // namespace ovik::ui
