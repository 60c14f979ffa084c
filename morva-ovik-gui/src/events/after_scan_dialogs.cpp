#include "events/after_scan_dialogs.hpp"

#include <algorithm>

#include "convention.hpp"
#include "dialogs/essence_warning_actions.hpp"
#include "events/reducer.hpp"
#include "slash/slash_dialog.hpp"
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
            if (v.project || v.series || v.date || v.camera || v.rx || v.timecode || v.take) return true;
        }
    }
    return false;
}

bool blocking_dialog_open(const AppState& state) {
    return state.slash_dialog || state.rollback_dialog || state.essence_dialog || state.wizard_dialog ||
           state.learn_dialog || state.project_dialog;
}

void offer_project_dialog(AppState& state, const SourceJob* job) {
    std::vector<std::string> names;
    if (auto memory = open_memory()) {
        if (auto listed = load_project_names(std::move(*memory))) names = std::move(*listed);
    }
    const bool differs = job != nullptr && job->scan && media_differs_from_project(*job->scan);
    state.project_dialog = ProjectDialogState{.projects = std::move(names), .media_differs = differs};
    state.check_new_media = false;
}

}  // namespace

void open_after_scan_dialogs(AppState& state, JobId job_id) {
    const SourceJob* job = find_job(state, job_id);
    if (job != nullptr && job->scan) {
        if (state.settings.mode == NamingMode::PackageName && !state.settings.slash_remembered) open_slash_dialog(state, *job);
        if (!job->gap_rows.empty()) show_essence_warning(state, job_id);
        if (!state.wizard_dialog) {
            state.wizard_dialog = unreadable_names_wizard(clone_settings(state.settings), job_id, *job->scan);
        }
    }
    if (state.check_new_media && !blocking_dialog_open(state)) offer_project_dialog(state, job);
}

std::optional<WizardDialogState> unreadable_names_wizard(const WorkingSettings& settings, JobId job_id,
                                                         const ScanOutput& scan) {
    if (settings.mode != NamingMode::Variables) return std::nullopt;
    auto names = distinct_names_after_slash(settings, scan.files,
                                            [&](const std::string& name) { return !name_is_readable(name, settings); });
    if (names.empty()) return std::nullopt;
    return build_wizard_step(job_id, scan, settings, std::move(names));
}

bool media_differs_from_project(const ScanOutput& scan) {
    auto memory = open_memory();
    if (!memory) return false;
    auto stored = get_media_signature(*memory, default_project_name);
    if (!stored || !*stored) return false;
    return **stored != media_signature(scan);
}

CoreResult<std::vector<std::string>> load_project_names(MemoryConnection connection) {
    return list_project_names(connection);
}

}  // namespace ovik
