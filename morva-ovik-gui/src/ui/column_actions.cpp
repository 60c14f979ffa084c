/*
 * Carries out what the column handlers emit, by one of two paths. Actions on jobs and settings go
 * through the controller or its store, whose listeners then ask for a render. Actions on the drag
 * highlight, collapsed cards and the History section change only the view state, so they call
 * request_render themselves. History loading ties the two together: it depends on both the section
 * being open and the current project, so it is checked after store writes and again when the
 * section is toggled.
 */
#include "ui/column_actions.hpp"

#include <algorithm>

#include "dialogs/variables_help_actions.hpp"
#include "variant_support/overloaded.hpp"

namespace ovik::ui {
namespace {

using variant_support::Overloaded;

// Every folder becomes a job of its own, in the order given.
void add_each_folder(Controller& controller, const std::vector<std::filesystem::path>& folders) {
    // An empty list makes no call, so a browse that returns no folders adds nothing.
    for (const auto& folder : folders) add_source_folder(controller, {folder});
}

void set_text(Controller& controller, const column_action::SetText& edit) {
    using column_action::TextSetting;
    // The choices with a fixed set of values are converted from text to their enum first; the
    // others pass on as typed. There is no default, so a TextSetting without a case here would
    // fall through and do nothing.
    switch (edit.setting) {
        case TextSetting::NamingMode: return set_naming_mode(controller, naming_mode_from_text(edit.value));
        case TextSetting::Pattern: return set_pattern(controller, edit.value);
        case TextSetting::Prefix: return set_prefix(controller, edit.value);
        case TextSetting::SlashMode: return set_slash_mode(controller, slash_mode_from_text(edit.value));
        case TextSetting::SlashSeparator: return set_slash_separator(controller, edit.value);
        case TextSetting::Operation: return set_operation(controller, run_operation_from_text(edit.value));
    }
}

void set_flag(Controller& controller, const column_action::SetFlag& edit) {
    using column_action::FlagSetting;
    switch (edit.setting) {
        case FlagSetting::ResMarker: return set_res_marker(controller, edit.on);
        case FlagSetting::UseAudioLabels: return set_use_audio_labels(controller, edit.on);
        case FlagSetting::InPlace: return set_in_place(controller, edit.on);
    }
}

// The project whose history the section shows, when one is loaded for the current project.
bool history_matches(const AppState& state) {
    // The order matters: both optionals are tested before they are dereferenced. With history
    // loaded for one project and another one current, this is false and the history counts as
    // missing.
    return state.history && state.current_project && state.history->project == *state.current_project;
}

}  // namespace

void apply_column_action(const ColumnAction& action, ColumnsServices& services) {
    auto& controller = services.controller;
    auto& store = controller.state;
    auto& view = services.view;
    std::visit(Overloaded{
                   [&](const column_action::AddFolders& a) { add_each_folder(controller, a.folders); },
                   [&](const column_action::BrowseFolders&) {
                       // The callback captures the controller and not services, which is a local
                       // of AppRuntime::apply, so it stays valid even if it runs after that call
                       // has ended.
                       services.folder_picker.pick(web_view::FolderPickRequest{.multiple = true},
                                                   [&controller](std::vector<std::filesystem::path> folders) {
                                                       add_each_folder(controller, folders);
                                                   });
                   },
                   [&](const column_action::DragOverZone& a) {
                       // Entering the zone takes the depth from 0 to 1 and asks for a render;
                       // moving onto a text inside goes to 2, then back to 1 as the zone is left,
                       // with no render; leaving altogether gives 0 and renders again.
                       const bool was = view.dragging();
                       switch (a.what) {
                           case column_action::Drag::Enter: ++view.drag_depth; break;
                           // Held at 0, since a stray leave counted as -1 would bring the next
                           // enter only to 0 and show no highlight.
                           case column_action::Drag::Leave: view.drag_depth = std::max(0, view.drag_depth - 1); break;
                           // A drop ends the drag at whatever depth it happens, so the count is
                           // reset and not lowered by one.
                           case column_action::Drag::Drop: view.drag_depth = 0; break;
                       }
                       if (view.dragging() != was) services.request_render();
                   },
                   [&](const column_action::SelectJob& a) { on_select_job(store, a.job_id); },
                   [&](const column_action::RemoveJob& a) { on_remove_job(store, a.job_id); },
                   [&](const column_action::SetText& a) { set_text(controller, a); },
                   [&](const column_action::SetFlag& a) { set_flag(controller, a); },
                   [&](const column_action::ChooseDestination&) {
                       services.folder_picker.pick(web_view::FolderPickRequest{.multiple = false},
                                                   [&store](std::vector<std::filesystem::path> folders) {
                                                       if (folders.empty()) return;  // cancelled
                                                       set_destination(store, std::move(folders.front()));
                                                   });
                   },
                   [&](const column_action::OpenVariablesHelp&) { open_variables_help(store); },
                   [&](const column_action::Process&) { on_process(controller); },
                   // The controller takes the rollback file from the job's report: the path itself,
                   // never the card's text of it (a folder name that is not valid Unicode shows
                   // altered there). It ignores a press while the job's rollback runs.
                   [&](const column_action::RollbackRun& a) { on_rollback_run(controller, a.job_id); },
                   [&](const column_action::ToggleJobCard& a) {
                       // erase returns 0 when the card was not in the set, and only then is it
                       // inserted, which makes this a toggle.
                       if (!view.collapsed_cards.erase(a.job_id)) view.collapsed_cards.insert(a.job_id);
                       services.request_render();
                   },
                   [&](const column_action::ToggleHistory&) {
                       view.history_collapsed = !view.history_collapsed;
                       services.request_render();
                       // Opening the section is no store write, so the store's listener does not
                       // run and the load has to be started here. After closing, the call returns
                       // at once.
                       reload_history_if_open(services);
                   },
               },
               action);
}

void reload_history_if_open(ColumnsServices& services) {
    if (services.view.history_collapsed) return;
    // Checked under a read first: the action takes a write even when it then does nothing, and
    // every write runs this effect again.
    const auto& state = services.controller.state.read();
    // Nothing is loaded without a current project, during a load, or when the loaded history
    // already belongs to that project.
    if (!state.current_project || state.history_loading || history_matches(state)) return;
    reload_project_history(services.controller);
}

}  // namespace ovik::ui
