/*
 * Handles the answers to the rollback dialog: picking a point for a folder or none, skipping
 * straight to a scan, or starting the rollback with its rescan. Skipping and starting both take
 * the open dialog out of the state through one helper, which at once opens the next queued job's
 * dialog. The state changes under the store's write guard; the background job is spawned after
 * that guard is released, and if spawning fails the events it returns are applied to the state.
 */
#include <algorithm>

#include "actions/controller.hpp"
#include "jobs/background_jobs.hpp"
#include "rollback/rollback_points.hpp"

namespace ovik {

std::optional<RollbackDialogState> take_rollback_dialog(AppState& state) {
    if (!state.rollback_dialog) return std::nullopt;
    RollbackDialogState taken = std::move(*state.rollback_dialog);
    state.rollback_dialog.reset();
    const auto& queue = taken.queued_jobs;
    // Queued jobs that no longer exist or have nothing to roll back are passed over. With 4, 5 and
    // 6 queued and job 4 gone, the new dialog is for 5 and keeps 6 queued.
    for (auto next = queue.begin(); next != queue.end(); ++next) {
        const auto* job = find_job(state, *next);
        if (job == nullptr) continue;
        auto folders = collect_rollback_folders(job->folders);
        if (folders.empty()) continue;
        state.rollback_dialog = RollbackDialogState{std::move(folders), std::vector<JobId>(next + 1, queue.end()), *next};
        break;
    }
    return taken;
}

void skip_rollback(Controller& controller) {
    JobId job_id = 0;
    Folders folders;
    {
        auto state = controller.state.write();
        auto taken = take_rollback_dialog(*state);
        if (!taken) return;
        job_id = taken->job_id;
        if (auto* job = find_job(*state, job_id)) {
            job->status = job_status::Analyzing{0, 0};
            folders = job->folders;
        }
    }
    auto started = spawn_scan_job(controller.runner, controller.sender, job_id, std::move(folders));
    if (!started) apply_final_events(controller.state, std::move(started.error()));
}

void start_rollback(Controller& controller) {
    JobId job_id = 0;
    Folders job_folders;
    std::vector<RollbackFolder> chosen;
    {
        auto state = controller.state.write();
        if (!state->rollback_dialog) return;
        // No second job on a folder whose history a process or rollback job is changing: the dialog
        // stays open until that job has finished.
        for (const auto& folder : state->rollback_dialog->folders) {
            if (folder.chosen && run_folder_in_flight(*state, folder.folder)) return;
        }
        auto taken = take_rollback_dialog(*state);
        job_id = taken->job_id;
        if (const auto* job = find_job(*state, job_id)) job_folders = job->folders;
        chosen = std::move(taken->folders);
        // The claims are made under the same guard as the check above, so no other writer can
        // claim a folder in between.
        for (const auto& folder : chosen) {
            if (!folder.chosen) continue;
            std::error_code error;
            // Resolves links even when the end of the path is missing; on an error the folder is
            // claimed as given.
            auto place = std::filesystem::weakly_canonical(folder.folder, error);
            state->run_folders_in_flight.push_back(
                RunFolderClaim{job_id, RunFolderClaim::Kind::Rollback, error ? folder.folder : place});
        }
    }
    auto started = spawn_rollback_and_rescan_job(controller.runner, controller.sender, job_id, std::move(chosen),
                                                 std::move(job_folders));
    if (!started) apply_final_events(controller.state, std::move(started.error()));
}

void on_pick_rollback_point(AppStore& store, std::size_t folder_index, std::size_t run_index) {
    auto state = store.write();
    // The dialog may have closed or moved on to a job with fewer folders, so the index is checked
    // under the guard.
    if (!state->rollback_dialog || folder_index >= state->rollback_dialog->folders.size()) return;
    state->rollback_dialog->folders[folder_index].chosen = run_index;
}

void on_pick_no_rollback(AppStore& store, std::size_t folder_index) {
    auto state = store.write();
    if (!state->rollback_dialog || folder_index >= state->rollback_dialog->folders.size()) return;
    state->rollback_dialog->folders[folder_index].chosen.reset();
}

}  // namespace ovik
