#include "actions/folders_in_use.hpp"

#include "actions/controller.hpp"

namespace ovik {

FoldersInUse folders_in_use(const AppState& state) {
    FoldersInUse in_use;
    if (state.run_folders_in_flight.empty()) return in_use;  // the usual case: nothing to resolve
    if (const SourceJob* job = find_selected_job(state)) {
        const auto folder = run_folder_of(*job, state.settings);
        in_use.process = folder && run_folder_in_flight(state, *folder);
    }
    for (const auto& job : state.jobs) {
        if (!status_is<job_status::Done>(job.status) || !job.report || job.report->rollback_file.empty()) continue;
        // The card's own rollback running shows as such; only another job's work blocks it.
        if (run_folder_in_flight(state, job.report->rollback_file.parent_path(), job.id)) {
            in_use.card_rollbacks.insert(job.id);
        }
    }
    if (state.rollback_dialog) {
        const auto& folders = state.rollback_dialog->folders;
        for (std::size_t i = 0; i < folders.size(); ++i) {
            if (run_folder_in_flight(state, folders[i].folder)) in_use.dialog_folders.insert(i);
        }
    }
    return in_use;
}

}  // namespace ovik
