/*
 * Carries out the project dialog's actions on the application state. The small ones change fields
 * of the open dialog through edit_open_dialog; the others hold the state for writing from their
 * first check to their last change and pass it on to the project selection functions, which load,
 * store and list projects. Renaming, deleting and resetting ask the project memory first through
 * change_projects, and the current project or its working settings follow only when the change was
 * made.
 */
#include "projects/project_dialog_actions.hpp"

#include <string_view>

#include <fmt/format.h>

#include "memory/mod.hpp"
#include "projects/project_selection.hpp"
#include "text/utf8.hpp"

namespace ovik {
namespace {

// Runs the edit while the state is held for writing. With no dialog open the edit is dropped, so
// an input event that arrives after closing changes nothing.
template <class Edit>
void edit_open_dialog(AppStore& store, Edit&& edit) {
    auto state = store.write();
    if (state->project_dialog) edit(*state->project_dialog);
}

// One change of the stored projects, which the project memory may refuse. True when it was made.
// A failure is logged as what it is, and then counts as not made, as a refusal does.
template <class Change>
bool change_projects(const EffectContext& context, std::string_view what, Change&& change) {
    const CoreResult<bool> changed = with_memory_logged(context, what, std::forward<Change>(change));
    return changed && *changed;
}

}  // namespace

void open_project_dialog(Controller& controller) {
    auto state = controller.state.write();
    state->project_dialog = ProjectDialogState{.projects = read_project_names(controller.effects)};
}

void close_project_dialog(AppStore& store) {
    auto state = store.write();
    state->project_dialog.reset();
}

void set_new_project_name(AppStore& store, std::string text) {
    edit_open_dialog(store, [&](ProjectDialogState& dialog) { dialog.new_name = std::move(text); });
}

void create_project(Controller& controller) {
    auto state = controller.state.write();
    if (!state->project_dialog) return;
    // A copy, since the reset below destroys the dialog and its text.
    const std::string name(trim_unicode(state->project_dialog->new_name));
    if (name.empty()) return;
    state->project_dialog.reset();
    // Selecting comes before saving: it loads the name's row into the working copy, or the default
    // project's naming when there is no row. Typing the name of another existing project therefore
    // opens it with its own settings instead of storing the previous project's over them.
    select_project(*state, name, controller.effects);
    save_project(*state, name, controller.effects);
    if (const SourceJob* job = find_scanned_job(*state)) {
        state->setup_dialog = SetupDialogState{.project = name, .job_id = job->id};
    }
}

void switch_project(Controller& controller, const std::string& project) {
    auto state = controller.state.write();
    // The name is still read after this, so it must not refer to a string inside the dialog.
    state->project_dialog.reset();
    // The default project is current under no name as well as under "_default": picking its row
    // then only closes the dialog, as for any current project.
    if (project == current_project_name(*state)) return;
    select_project(*state, project, controller.effects);
}

// The input starts as the old name, so confirming it untouched renames nothing.
void start_rename_project(AppStore& store, const std::string& project) {
    edit_open_dialog(store, [&](ProjectDialogState& dialog) {
        dialog.renaming = project;
        dialog.rename_text = project;
        dialog.confirm_delete.reset();
    });
}

void set_rename_text(AppStore& store, std::string text) {
    edit_open_dialog(store, [&](ProjectDialogState& dialog) { dialog.rename_text = std::move(text); });
}

void cancel_rename_project(AppStore& store) {
    edit_open_dialog(store, [](ProjectDialogState& dialog) {
        dialog.renaming.reset();
        dialog.rename_text.clear();
    });
}

void rename_project(Controller& controller) {
    auto state = controller.state.write();
    if (!state->project_dialog || !state->project_dialog->renaming) return;
    const std::string old_name = *state->project_dialog->renaming;
    const std::string new_name(trim_unicode(state->project_dialog->rename_text));
    // For a project "Rome", the text " Rome " trims to the same name and returns here, with the
    // input still open.
    if (new_name.empty() || new_name == old_name) return;
    const bool renamed =
        change_projects(controller.effects, fmt::format("could not rename the project {} to {}", old_name, new_name),
                        [&](MemoryConnection& memory) { return rename_project_rows(memory, old_name, new_name); });
    if (renamed) {
        // current_project still holds the old name here, so select_project sees a change: it loads
        // the row under the new name, drops the loaded history and stores the new name as the last
        // project.
        if (state->current_project == old_name) select_project(*state, new_name, controller.effects);
        list_projects(*state, controller.effects);
    }
    // Reached after a refusal too: the input closes and the typed text is dropped either way.
    state->project_dialog->renaming.reset();
    state->project_dialog->rename_text.clear();
}

// The rename input and the delete question exclude each other: opening one closes the other.
void ask_delete_project(AppStore& store, const std::string& project) {
    edit_open_dialog(store, [&](ProjectDialogState& dialog) {
        dialog.renaming.reset();
        dialog.confirm_delete = project;
    });
}

void cancel_delete_project(AppStore& store) {
    edit_open_dialog(store, [](ProjectDialogState& dialog) { dialog.confirm_delete.reset(); });
}

void delete_project(Controller& controller, const std::string& project) {
    auto state = controller.state.write();
    const bool deleted =
        change_projects(controller.effects, fmt::format("could not delete the project {}", project),
                        [&](MemoryConnection& memory) { return delete_project_rows(memory, project); });
    if (deleted) {
        // Passing no name falls back to the default project and loads its settings.
        if (state->current_project == project) select_project(*state, std::nullopt, controller.effects);
        list_projects(*state, controller.effects);
    }
    if (state->project_dialog) state->project_dialog->confirm_delete.reset();
}

void ask_reset_project(AppStore& store, const std::string& project) {
    edit_open_dialog(store, [&](ProjectDialogState& dialog) {
        dialog.renaming.reset();
        dialog.confirm_delete.reset();
        dialog.confirm_reset = project;
    });
}

void cancel_reset_project(AppStore& store) {
    edit_open_dialog(store, [](ProjectDialogState& dialog) { dialog.confirm_reset.reset(); });
}

void reset_project(Controller& controller, const std::string& project) {
    auto state = controller.state.write();
    const bool reset =
        change_projects(controller.effects, fmt::format("could not reset the settings of the project {}", project),
                        [&](MemoryConnection& memory) { return reset_project_settings(memory, project); });
    // select_project would return at once for the project already current, so the row is loaded
    // directly. Comparing with current_project_name also covers the default project when it is
    // current under no name.
    if (reset && current_project_name(*state) == project) apply_project_settings(*state, project, controller.effects);
    if (state->project_dialog) state->project_dialog->confirm_reset.reset();
}

}  // namespace ovik
