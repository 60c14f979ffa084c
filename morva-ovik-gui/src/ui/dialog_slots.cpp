#include "ui/dialog_slots.hpp"

#include "ui/dialogs.hpp"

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

namespace {

DialogEmit dialog_emit(const Emit& emit) {
    return [emit](DialogAction action) { emit(UiAction{std::move(action)}); };
}

}  // namespace

std::vector<Node> slash_dialog_modal(const AppView& view) { return slash_dialog(view.state, dialog_emit(view.emit)); }
std::vector<Node> rollback_dialog_modal(const AppView& view) {
    static const std::set<std::size_t> none;
    return rollback_dialog_with_folders_in_use(view.state, dialog_emit(view.emit),
                                               view.folders_in_use != nullptr ? view.folders_in_use->dialog_folders : none);
}
std::vector<Node> wizard_dialog_modal(const AppView& view) { return wizard_dialog(view.state, dialog_emit(view.emit)); }
std::vector<Node> learn_dialog_modal(const AppView& view) { return learn_dialog(view.state, dialog_emit(view.emit)); }
std::vector<Node> variables_help_dialog_modal(const AppView& view) {
    return variables_help_dialog(view.state, dialog_emit(view.emit));
}
std::vector<Node> setup_dialog_modal(const AppView& view) { return setup_dialog(view.state, dialog_emit(view.emit)); }
std::vector<Node> project_dialog_modal(const AppView& view) { return project_dialog(view.state, dialog_emit(view.emit)); }
std::vector<Node> essence_dialog_modal(const AppView& view) { return essence_dialog(view.state, dialog_emit(view.emit)); }

}  // namespace ovik::ui
