#include "ui/dialog_slots.hpp"

namespace ovik::ui {

using web_view::Node;

std::vector<DialogSlot> placed_dialogs(const AppState& s) {
    std::vector<DialogSlot> placed = {DialogSlot::Slash, DialogSlot::Rollback};
    const bool top_closed = !s.slash_dialog && !s.rollback_dialog;
    if (top_closed) {
        placed.insert(placed.end(), {DialogSlot::Wizard, DialogSlot::Learn, DialogSlot::VariablesHelp, DialogSlot::Setup});
    }
    const bool naming_closed = top_closed && !s.wizard_dialog && !s.learn_dialog;
    if (naming_closed) placed.push_back(DialogSlot::Project);
    if (naming_closed && !s.project_dialog) placed.push_back(DialogSlot::Essence);
    return placed;
}

const char* dialog_slot_name(DialogSlot slot) {
    switch (slot) {
        case DialogSlot::Slash: return "slash-dialog";
        case DialogSlot::Rollback: return "rollback-dialog";
        case DialogSlot::Wizard: return "wizard-dialog";
        case DialogSlot::Learn: return "learn-dialog";
        case DialogSlot::VariablesHelp: return "variables-help-dialog";
        case DialogSlot::Setup: return "setup-dialog";
        case DialogSlot::Project: return "project-dialog";
        case DialogSlot::Essence: return "essence-dialog";
    }
    return "dialog";
}

std::vector<Node> dialog_slots(const AppView& view) {
    std::vector<Node> out;
    for (DialogSlot slot : placed_dialogs(view.state)) {
        std::vector<Node> nodes;
        switch (slot) {
            case DialogSlot::Slash: nodes = slash_dialog_modal(view); break;
            case DialogSlot::Rollback: nodes = rollback_dialog_modal(view); break;
            case DialogSlot::Wizard: nodes = wizard_dialog_modal(view); break;
            case DialogSlot::Learn: nodes = learn_dialog_modal(view); break;
            case DialogSlot::VariablesHelp: nodes = variables_help_dialog_modal(view); break;
            case DialogSlot::Setup: nodes = setup_dialog_modal(view); break;
            case DialogSlot::Project: nodes = project_dialog_modal(view); break;
            case DialogSlot::Essence: nodes = essence_dialog_modal(view); break;
        }
        for (auto& node : nodes) {
            if (node.key.empty()) node.with_key(dialog_slot_name(slot));
            out.push_back(std::move(node));
        }
    }
    return out;
}

// The dialogs are drawn by their own components; until they exist, each slot draws nothing.
std::vector<Node> slash_dialog_modal(const AppView&) { return {}; }
std::vector<Node> rollback_dialog_modal(const AppView&) { return {}; }
std::vector<Node> wizard_dialog_modal(const AppView&) { return {}; }
std::vector<Node> learn_dialog_modal(const AppView&) { return {}; }
std::vector<Node> variables_help_dialog_modal(const AppView&) { return {}; }
std::vector<Node> setup_dialog_modal(const AppView&) { return {}; }
std::vector<Node> project_dialog_modal(const AppView&) { return {}; }
std::vector<Node> essence_dialog_modal(const AppView&) { return {}; }

}  // namespace ovik::ui
