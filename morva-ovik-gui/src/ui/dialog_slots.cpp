/*
 * Builds the dialog part of the page from the state: placed_dialogs chooses the kinds, and
 * dialog_slots calls each kind's row in the table and gathers the nodes it draws.
 */
#include "ui/dialog_slots.hpp"

#include "ui/dialog_table.hpp"

namespace ovik::ui {

using web_view::Node;

std::vector<DialogKind> placed_dialogs(const AppState& s) {
    std::vector<DialogKind> placed = {DialogKind::Slash, DialogKind::Rollback};
    const bool top_closed = !s.slash_dialog && !s.rollback_dialog;
    if (top_closed) {
        placed.insert(placed.end(), {DialogKind::Wizard, DialogKind::Learn, DialogKind::VariablesHelp, DialogKind::Setup});
    }
    const bool naming_closed = top_closed && !s.wizard_dialog && !s.learn_dialog;
    if (naming_closed) placed.push_back(DialogKind::Project);
    if (naming_closed && !s.project_dialog) placed.push_back(DialogKind::Essence);
    return placed;
}

std::vector<Node> dialog_slots(const AppView& view) {
    const DialogEmit emit = [emit = view.emit](DialogAction action) { emit(UiAction{std::move(action)}); };
    std::vector<Node> out;
    for (DialogKind kind : placed_dialogs(view.state)) {
        const DialogRow& row = dialog_row(kind);
        for (auto& node : row.component(view, emit)) {
            // A key the component set itself stays; every keyless node of a row takes the same
            // slot key, so a component should return at most one of them.
            if (node.key.empty()) node.with_key(row.key);
            out.push_back(std::move(node));
        }
    }
    return out;
}

}  // namespace ovik::ui
