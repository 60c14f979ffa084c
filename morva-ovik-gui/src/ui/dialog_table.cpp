/*
 * Ties each dialog kind to its slot key, its drawing function and the function that names the item
 * it shows. dialog_identity goes through the same row as the drawing, so the stamp on a handler
 * and the later check against it agree. An identity is empty just when the dialog's record is
 * unset, so a new identity function must return some text for an open dialog.
 */
#include "ui/dialog_table.hpp"

#include <set>

#include "ui/dialogs.hpp"

namespace ovik::ui {
namespace {

using web_view::Node;

// The dialogs drawn from the state alone.
template <std::vector<Node> (*draw)(const AppState&, const DialogEmit&)>
std::vector<Node> from_state(const AppView& view, const DialogEmit& emit) {
    return draw(view.state, emit);
}

// The rollback dialog also holds "Roll Back" back while another job works on a chosen folder.
std::vector<Node> rollback_in_view(const AppView& view, const DialogEmit& emit) {
    // With no folders_in_use in the view, no folder counts as busy and this empty set is passed.
    static const std::set<std::size_t> none;
    return rollback_dialog_with_folders_in_use(view.state, emit,
                                               view.folders_in_use != nullptr ? view.folders_in_use->dialog_folders : none);
}

// Job 7 showing "A/B" with 2 remaining gives "slash|7|A/B|2"; the count tells two items with the
// same job and name apart.
std::string slash_identity(const AppState& s) {
    if (!s.slash_dialog) return "";
    return "slash|" + std::to_string(s.slash_dialog->job_id) + "|" + s.slash_dialog->name + "|" +
           std::to_string(s.slash_dialog->remaining.size());
}

std::string rollback_identity(const AppState& s) {
    return s.rollback_dialog ? "rollback|" + std::to_string(s.rollback_dialog->job_id) : "";
}

// The angle step and the name step of one item differ, as in "wizard|7|angles|X|1" and
// "wizard|7|name|X|1", so a late click from one step is dropped on the other.
std::string wizard_identity(const AppState& s) {
    if (!s.wizard_dialog) return "";
    return "wizard|" + std::to_string(s.wizard_dialog->job_id) + (s.wizard_dialog->angles ? "|angles|" : "|name|") +
           s.wizard_dialog->name + "|" + std::to_string(s.wizard_dialog->remaining.size());
}

// Step 0 gives "learn|0", so the first step still differs from a closed dialog.
std::string learn_identity(const AppState& s) {
    return s.learn_dialog ? "learn|" + std::to_string(s.learn_dialog->step) : "";
}

std::string variables_help_identity(const AppState& s) { return s.variables_help ? "variables" : ""; }

std::string setup_identity(const AppState& s) {
    return s.setup_dialog ? "setup|" + std::to_string(s.setup_dialog->job_id) + "|" + s.setup_dialog->project : "";
}

std::string project_identity(const AppState& s) { return s.project_dialog ? "project" : ""; }

// The queue may grow while the warning shows (a scan finishing): the shown job alone names it.
std::string essence_identity(const AppState& s) {
    return s.essence_dialog ? "essence|" + std::to_string(s.essence_dialog->job_id) : "";
}

constexpr std::array<DialogRow, dialog_count> rows = {{
    {DialogKind::Slash, "slash-dialog", from_state<slash_dialog>, slash_identity},
    {DialogKind::Rollback, "rollback-dialog", rollback_in_view, rollback_identity},
    {DialogKind::Wizard, "wizard-dialog", from_state<wizard_dialog>, wizard_identity},
    {DialogKind::Learn, "learn-dialog", from_state<learn_dialog>, learn_identity},
    {DialogKind::VariablesHelp, "variables-help-dialog", from_state<variables_help_dialog>, variables_help_identity},
    {DialogKind::Setup, "setup-dialog", from_state<setup_dialog>, setup_identity},
    {DialogKind::Project, "project-dialog", from_state<project_dialog>, project_identity},
    {DialogKind::Essence, "essence-dialog", from_state<essence_dialog>, essence_identity},
}};

// dialog_row uses the kind as an index without a search, so the order must match. With the Wizard
// and Learn rows swapped, index 2 would hold kind 3 and the build would stop.
constexpr bool rows_in_kind_order() {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (static_cast<std::size_t>(rows[i].kind) != i) return false;
    }
    return true;
}
static_assert(rows_in_kind_order(), "row i is the dialog of DialogKind i");

}  // namespace

const std::array<DialogRow, dialog_count>& dialog_table() { return rows; }

std::string dialog_identity(const AppState& state, DialogKind kind) { return dialog_row(kind).identity(state); }

}  // namespace ovik::ui
