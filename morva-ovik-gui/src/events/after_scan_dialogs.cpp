/*
 * Decides, once a scan is stored, which dialogs the state shows for it. The checks run in a fixed
 * order: names with a slash, gaps, unreadable names, and last the project dialog, which gives way
 * to the others. The naming mode keeps the slash dialog and the wizard apart, as a scan opens the
 * first only under PackageName and the second only under Variables. The project memory is read in
 * a separate step that has to come first, because its result is passed in.
 */
#include "events/after_scan_dialogs.hpp"

#include <algorithm>
#include <utility>

#include "convention.hpp"
#include "dialogs/essence_warning_actions.hpp"
#include "events/scan_summary.hpp"
#include "memory/mod.hpp"
#include "projects/project_selection.hpp"
#include "slash/slash_dialog.hpp"
#include "state/grouped_scan.hpp"
#include "wizard/wizard_steps.hpp"

namespace ovik {
namespace {

// The "/" dialog for the job's package names that hold "/", replacing one still open.
void open_slash_dialog(AppState& state, const SourceJob& job) {
    auto names = names_with_slash(job.scan->files);
    if (names.empty()) return;
    state.slash_dialog = next_slash_dialog(job.id, *job.scan, clone_settings(state.settings), std::move(names), std::nullopt);
}

bool name_is_readable(const std::string& name, const WorkingSettings& settings) {
    if (!guess_delimiter(name)) return true;  // never offered: nothing to split
    if (parse_underscore_fields(name)) return true;
    if (settings.convention) {
        if (auto values = split_by_convention(name, *settings.convention)) {
            const auto& v = *values;
            // A split alone is not enough: a convention that matches but fills none of these seven
            // fields leaves the name unreadable, so the wizard still asks about it.
            if (v.project || v.series || v.date || v.camera || v.rx || v.timecode || v.take) return true;
        }
    }
    return false;
}

bool blocking_dialog_open(const AppState& state) {
    // A new kind of dialog that should hold back the project dialog has to be added here, or both
    // would be open at once.
    return state.slash_dialog || state.rollback_dialog || state.essence_dialog || state.wizard_dialog ||
           state.learn_dialog || state.project_dialog;
}

void offer_project_dialog(AppState& state, const SourceJob* job, const NewMediaLookup& lookup) {
    // A job without a scan or a missing stored signature counts as no difference: the dialog is
    // still offered, only without media_differs.
    const bool differs = job != nullptr && job->scan && lookup.default_signature &&
                         *lookup.default_signature != media_signature(grouping_of(*job)->groups);
    state.project_dialog = ProjectDialogState{.projects = lookup.project_names, .media_differs = differs};
    // Cleared once the dialog is offered. A check held back by another open dialog stays set, so a
    // later scan can still make the offer.
    state.check_new_media = false;
}

}  // namespace

NewMediaLookup read_new_media_lookup(const EffectContext& context) {
    NewMediaLookup lookup;
    lookup.project_names = read_project_names(context);
    auto signature = with_memory_logged(
        context, "could not read the default project's media signature",
        [](MemoryConnection& memory) { return get_media_signature(memory, default_project_name); });
    if (signature) lookup.default_signature = std::move(*signature);
    return lookup;
}

void open_after_scan_dialogs(AppState& state, JobId job_id, const NewMediaLookup& lookup) {
    const SourceJob* job = find_job(state, job_id);
    if (job != nullptr && job->scan) {
        if (state.settings.mode == NamingMode::PackageName && !state.settings.slash_remembered) open_slash_dialog(state, *job);
        if (!job->gap_rows.empty()) show_essence_warning(state, job_id);
        // A wizard already open is left alone, so the scan of a second job does not replace it,
        // unlike the slash dialog above.
        if (!state.wizard_dialog) {
            state.wizard_dialog = unreadable_names_wizard(clone_settings(state.settings), job_id, *job->scan);
        }
    }
    if (state.check_new_media && !blocking_dialog_open(state)) offer_project_dialog(state, job, lookup);
}

std::optional<WizardDialogState> unreadable_names_wizard(const WorkingSettings& settings, JobId job_id,
                                                         const ScanOutput& scan) {
    if (settings.mode != NamingMode::Variables) return std::nullopt;
    auto names = distinct_names_after_slash(settings, scan.files,
                                            [&](const std::string& name) { return !name_is_readable(name, settings); });
    if (names.empty()) return std::nullopt;
    return build_wizard_step(job_id, scan, settings, std::move(names));
}

}  // namespace ovik
