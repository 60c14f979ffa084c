// The project dialog: one row per stored project, which switches to it on a click and turns in
// place into a rename input or a question; the new-project input below the rows.

#include "state/display.hpp"
#include "text/utf8.hpp"
#include "ui/dialog_frame.hpp"
#include "ui/dialogs.hpp"

namespace ovik::ui {

using web_view::element;
using web_view::EventType;
using web_view::Node;
using web_view::UiEvent;
namespace V = dialog_action;

namespace {

bool blank(const std::string& text) { return trim_unicode(text).empty(); }

// What a project row shows in place of its name: the first question that names it wins.
enum class RowShows { Rename, Delete, Reset, Name };

RowShows row_shows(const ProjectDialogState& d, const std::string& name) {
    if (d.renaming == name) return RowShows::Rename;
    if (d.confirm_delete == name) return RowShows::Delete;
    if (d.confirm_reset == name) return RowShows::Reset;
    return RowShows::Name;
}

Node rename_row(const ProjectDialogState& d, const DialogHandlers& on) {
    // Only this input listens for keys: Enter and Escape elsewhere in the dialog do nothing. It takes
    // the focus as it opens, so the new name can be typed at once.
    Node field = text_input(d.rename_text, on.text<V::SetRenameText>())
                     .attr("autofocus", "")
                     .on(EventType::KeyDown, [enter = on.run(V::RenameProject{}), escape = on.run(V::CancelRenameProject{})](
                                                 const UiEvent& e) {
                         if (e.key == "Enter") enter(e);
                         if (e.key == "Escape") escape(e);
                     });
    Node row = element("div").cls("project-rename-row");
    stop_click_propagation(row);
    return std::move(row)
        .add(std::move(field))
        .add(row_button("btn icon success", "✓", on.run(V::RenameProject{}), blank(d.rename_text)).attr("title", "Save rename"))
        .add(row_button("btn icon", "✕", on.run(V::CancelRenameProject{})).attr("title", "Cancel rename"));
}

Node question_row(std::string question, std::string confirm, web_view::Handler on_confirm, web_view::Handler on_cancel) {
    Node row = element("div").cls("project-delete-row");
    stop_click_propagation(row);
    return std::move(row)
        .add(span("project-delete-label", std::move(question)))
        .add(row_button("btn danger small", std::move(confirm), std::move(on_confirm)))
        .add(row_button("btn small", "Cancel", std::move(on_cancel)));
}

Node name_row(const std::string& name, const std::string& shown, const DialogHandlers& on) {
    Node actions = element("div").cls("project-actions");
    actions.add(row_button("btn icon", "↺", on.run(V::AskResetProject{name}))
                    .attr("title", "Reset settings to defaults"));
    // The default project is decided by its stored name: a project the user called "Default"
    // is an ordinary project and can be renamed and deleted.
    if (name != default_project_name) {
        actions.add(row_button("btn icon", "✎", on.run(V::StartRenameProject{name}))
                        .attr("title", "Rename project"));
        actions.add(row_button("btn icon danger", "🗑", on.run(V::AskDeleteProject{name}))
                        .attr("title", "Delete project"));
    }
    return element("div").cls("project-option-row").add(span("project-option-name", shown)).add(std::move(actions));
}

Node project_row(const AppState& state, const ProjectDialogState& d, const std::string& name, const DialogHandlers& on) {
    // The stored name decides which row is current, never the displayed one: a project named
    // "Default" is not the default project.
    const bool current = name == current_project_name(state);
    const std::string shown = project_display_name(name);
    Node row = option_row(current, on.run(V::SwitchProject{name}), "project-option");
    row.with_key(name);
    switch (row_shows(d, name)) {
        case RowShows::Rename: row.add(rename_row(d, on)); break;
        case RowShows::Delete:
            row.add(question_row("Delete " + shown + "?", "Delete", on.run(V::DeleteProject{name}),
                                 on.run(V::CancelDeleteProject{})));
            break;
        case RowShows::Reset:
            row.add(question_row("Reset " + shown + " to defaults?", "Reset",
                                 on.run(V::ResetProject{name}), on.run(V::CancelResetProject{})));
            break;
        case RowShows::Name: row.add(name_row(name, shown, on)); break;
    }
    return row;
}

}  // namespace

std::vector<Node> project_dialog(const AppState& state, const DialogEmit& emit) {
    if (!state.project_dialog) return {};
    const ProjectDialogState& d = *state.project_dialog;
    const DialogHandlers on(state, DialogKind::Project, emit);

    std::vector<Node> content;
    content.push_back(modal_sub("Each project remembers its naming settings — '/' side, variables pattern and prefix. "
                                "Settings changes save to the current project automatically."));
    if (d.media_differs) {
        content.push_back(modal_note("These files look different from what Default has processed before. "
                                     "Create a new project to keep its naming settings separate."));
    }
    for (const auto& name : d.projects) content.push_back(project_row(state, d, name, on));
    content.push_back(element("div")
                          .cls("project-new")
                          .add(text_input(d.new_name, on.text<V::SetNewProjectName>()).attr("placeholder", "New project name…"))
                          .add(button("btn primary", "Create", on.run(V::CreateProject{}), blank(d.new_name))));

    std::vector<Node> out;
    out.push_back(modal("modal", "Project", std::move(content), {button("btn danger", "Close", on.run(V::CloseProjectDialog{}))}));
    return out;
}

}  // namespace ovik::ui
