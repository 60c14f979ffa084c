// The rollback dialog: per folder with rename history, its rename points newest first and "Don't
// roll back", or why its history cannot be read; "Continue" keeps the names, "Roll Back" undoes the
// chosen runs. Either way the job is scanned afterwards.

#include <fmt/format.h>

#include <algorithm>

#include "analysis/display_views.hpp"
#include "rollback/rollback_points.hpp"
#include "ui/dialog_frame.hpp"
#include "ui/dialogs.hpp"

namespace ovik::ui {

using web_view::element;
using web_view::Node;
namespace V = dialog_action;

namespace {

Node point_body(std::string label, std::string sub) {
    return element("div")
        .cls("rollback-point")
        .add(span("rollback-point-label", std::move(label)))
        .add(span("rollback-point-sub", std::move(sub)));
}

// Newest first; each point keeps its index in the history (0: the oldest run) for its key, its
// selection and its click.
std::vector<Node> rollback_points(const RollbackFolder& folder, std::size_t folder_index, const DialogHandlers& on) {
    std::vector<Node> out;
    for (std::size_t i = folder.points.size(); i-- > 0;) {
        const RollbackPoint& p = folder.points[i];
        const std::string label = i == 0 ? fmt::format("Before {} — original names", p.created_utc)
                                         : fmt::format("Before {}", p.created_utc);
        const std::string sub = fmt::format("{} files ({}, {} undoable) · restores e.g. {} (currently {})", p.files,
                                            choice_text(p.operation), p.undoable, p.example_before, p.example_after);
        out.push_back(option_row(folder.chosen == i, on.run(V::PickRollbackPoint{folder_index, i}))
                          .with_key(std::to_string(i))
                          .add(point_body(label, sub)));
    }
    return out;
}

// The folders outside this one that the chosen runs would change, each off until the user allows it:
// runs this program did not record here may act only where the user says so, and only in the very
// folder shown. A folder that cannot be allowed is shown too, with why: what stays where it is is
// said, not passed over.
std::vector<Node> outside_folders(const RollbackFolder& folder, std::size_t folder_index, const DialogHandlers& on) {
    const std::vector<OutsideFolder> outside = outside_folders_of(folder);
    if (outside.empty()) return {};
    std::vector<Node> out;
    // Without its records (the project memory could not note them as spent), Ovik asks as for runs
    // it never recorded, and says why.
    out.push_back(div("rollback-outside-note",
                      folder.without_records
                          ? "Ovik could not write its project memory, so it does not rely on its records of these "
                            "runs, and undoing them would also change files in other folders. Allow each folder the "
                            "rollback may change; files of a folder left off stay where they are."
                          : "Ovik did not record these runs on this computer, and undoing them would also change "
                            "files in other folders. Allow each folder the rollback may change; files of a folder "
                            "left off stay where they are."));
    for (const OutsideFolder& o : outside) {
        const std::string shown = folder_display_strings({o.folder}).front();
        if (o.refused) {
            out.push_back(element("div")
                              .cls("slash-option")
                              .cls("not-allowable")
                              .with_key("outside:" + shown)
                              .add(point_body(shown, fmt::format("Cannot be allowed — {} file(s) stay where they are: {}",
                                                                 o.files, not_allowable_text(*o.refused)))));
            continue;
        }
        const bool allowed = std::ranges::find(folder.allowed, o.folder) != folder.allowed.end();
        const std::string sub = allowed ? fmt::format("Allowed — {} file(s) move back into or out of it", o.files)
                                        : fmt::format("Not allowed — {} file(s) stay where they are", o.files);
        out.push_back(option_row(allowed, on.run(V::ToggleOutsideFolder{folder_index, o.folder}))
                          .with_key("outside:" + shown)
                          .add(point_body(shown, sub)));
    }
    return out;
}

Node rollback_folder_block(const RollbackFolder& folder, std::size_t folder_index, const DialogHandlers& on) {
    const std::string shown = folder_display_strings({folder.folder}).front();
    if (folder.refused) {
        // Nothing to choose: the folder's runs cannot be undone until its history can be read.
        return element("div")
            .cls("rollback-folder")
            .with_key(shown)
            .add(div("rollback-folder-dir", shown))
            .add(element("div").cls("banner").cls("amber").add_text(
                fmt::format("Its rollback history cannot be read: {}", *folder.refused)));
    }
    return element("div")
        .cls("rollback-folder")
        .with_key(shown)
        .add(div("rollback-folder-dir", shown))
        // Before the points: what the choice would change elsewhere is read before it is made.
        .add(outside_folders(folder, folder_index, on))
        .add(rollback_points(folder, folder_index, on))
        .add(option_row(!folder.chosen.has_value(), on.run(V::PickNoRollback{folder_index}))
                 .with_key("none")
                 .add(point_body("Don't roll back", "Keep the current names")));
}

}  // namespace

std::vector<Node> rollback_dialog(const AppState& state, const DialogEmit& emit) {
    return rollback_dialog_with_folders_in_use(state, emit, {});
}

std::vector<Node> rollback_dialog_with_folders_in_use(const AppState& state, const DialogEmit& emit,
                                                      const std::set<std::size_t>& folders_in_use) {
    if (!state.rollback_dialog) return {};
    const RollbackDialogState& d = *state.rollback_dialog;
    const DialogHandlers on(state, DialogKind::Rollback, emit);

    std::vector<Node> content;
    content.push_back(modal_sub("This folder has been renamed by Ovik before. Pick a rename point to restore — rolling "
                                "back to a point undoes it and every rename after it — or continue with the current names."));
    // A chosen folder that another job is changing cannot be rolled back now: the action would
    // refuse, so the button waits until that job has finished. The reason stands at the top, in
    // sight however long the list of points below it.
    bool waits = false;
    for (std::size_t f : folders_in_use) {
        if (f >= d.folders.size() || !d.folders[f].chosen) continue;
        waits = true;
        content.push_back(modal_note(fmt::format("Another job is working on {} — Roll Back is possible once it has finished.",
                                                 folder_display_strings({d.folders[f].folder}).front())));
    }
    for (std::size_t f = 0; f < d.folders.size(); ++f) content.push_back(rollback_folder_block(d.folders[f], f, on));
    if (!d.queued_jobs.empty()) {
        content.push_back(modal_note(
            fmt::format("{} more job(s) with rename history after this one — each gets the same choice.", d.queued_jobs.size())));
    }

    std::vector<Node> out;
    out.push_back(modal("modal", "Ovik rename history found", std::move(content),
                        {button("btn option", "Continue", on.run(V::SkipRollback{})),
                         button("btn primary", "Roll Back", on.run(V::StartRollback{}), waits)}));
    return out;
}

}  // namespace ovik::ui
