#include "rollback/rollback_dialog_actions.hpp"

#include <algorithm>

#include "jobs/background_jobs.hpp"
#include "rollback/known_runs_memory.hpp"
#include "rollback/rollback_points.hpp"

namespace ovik {
namespace {

// A scan to start once the state is released.
struct PendingScan {
    JobId job_id = 0;
    Folders folders;
};

std::vector<PendingScan> scans_of(const AppState& state, const std::vector<JobId>& job_ids) {
    std::vector<PendingScan> scans;
    for (JobId id : job_ids) {
        if (const auto* job = find_job(state, id)) scans.push_back(PendingScan{id, named_folders_of(*job)});
    }
    return scans;
}

void start_scans(Controller& controller, std::vector<PendingScan> scans) {
    for (auto& scan : scans) {
        auto started = spawn_scan_job(controller.runner, controller.sender, scan.job_id, std::move(scan.folders));
        if (!started) apply_final_events(controller, std::move(started.error()));
    }
}

}  // namespace

std::optional<RollbackDialogState> take_rollback_dialog(AppState& state, std::vector<JobId>& passed_over,
                                                        const KnownRunsReader& known) {
    if (!state.rollback_dialog) return std::nullopt;
    RollbackDialogState taken = std::move(*state.rollback_dialog);
    state.rollback_dialog.reset();
    const auto& queue = taken.queued_jobs;
    for (auto next = queue.begin(); next != queue.end(); ++next) {
        auto* job = find_job(state, *next);
        if (job == nullptr) continue;
        // Read from the folders the job kept when they were added, not whatever their paths name now.
        auto folders = collect_rollback_folders(named_folders_of(*job), known);
        if (folders.empty()) {
            // Its folders hold no history any more: it waits for no dialog, only for its scan.
            job->status = job_status::Analyzing{0, 0};
            passed_over.push_back(*next);
            continue;
        }
        state.rollback_dialog = RollbackDialogState{std::move(folders), std::vector<JobId>(next + 1, queue.end()), *next};
        break;
    }
    return taken;
}

void skip_rollback(Controller& controller) {
    std::vector<PendingScan> scans;
    {
        auto state = controller.state.write();
        std::vector<JobId> passed_over;
        auto taken = take_rollback_dialog(*state, passed_over, known_runs_reader(controller.effects));
        if (!taken) return;
        PendingScan shown{taken->job_id, {}};
        if (auto* job = find_job(*state, taken->job_id)) {
            job->status = job_status::Analyzing{0, 0};
            shown.folders = named_folders_of(*job);
        }
        scans.push_back(std::move(shown));
        for (auto& scan : scans_of(*state, passed_over)) scans.push_back(std::move(scan));
    }
    start_scans(controller, std::move(scans));
}

void start_rollback(Controller& controller) {
    JobId job_id = 0;
    Folders job_folders;
    std::vector<RollbackFolder> chosen;
    std::vector<PendingScan> scans;
    {
        auto state = controller.state.write();
        if (!state->rollback_dialog) return;
        // No second job on a folder whose history a process or rollback job is changing: the dialog
        // stays open until that job has finished.
        for (const auto& folder : state->rollback_dialog->folders) {
            if (folder.chosen && run_folder_in_flight(*state, folder.folder)) return;
        }
        std::vector<JobId> passed_over;
        auto taken = take_rollback_dialog(*state, passed_over, known_runs_reader(controller.effects));
        scans = scans_of(*state, passed_over);
        job_id = taken->job_id;
        if (const auto* job = find_job(*state, job_id)) job_folders = named_folders_of(*job);
        chosen = std::move(taken->folders);
        for (const auto& folder : chosen) {
            if (!folder.chosen) continue;
            std::error_code error;
            auto place = std::filesystem::weakly_canonical(folder.folder, error);
            state->run_folders_in_flight.push_back(
                RunFolderClaim{job_id, RunFolderClaim::Kind::Rollback, error ? folder.folder : place});
        }
    }
    auto started = spawn_rollback_and_rescan_job(controller.runner, controller.sender, job_id, std::move(chosen),
                                                 std::move(job_folders), controller.effects);
    if (!started) apply_final_events(controller, std::move(started.error()));
    start_scans(controller, std::move(scans));
}

void on_pick_rollback_point(AppStore& store, std::size_t folder_index, std::size_t run_index) {
    auto state = store.write();
    if (!state->rollback_dialog || folder_index >= state->rollback_dialog->folders.size()) return;
    auto& folder = state->rollback_dialog->folders[folder_index];
    if (run_index >= folder.points.size()) return;  // a folder whose history was refused has none
    folder.chosen = run_index;
}

void on_pick_no_rollback(AppStore& store, std::size_t folder_index) {
    auto state = store.write();
    if (!state->rollback_dialog || folder_index >= state->rollback_dialog->folders.size()) return;
    state->rollback_dialog->folders[folder_index].chosen.reset();
}

void on_toggle_outside_folder(AppStore& store, std::size_t folder_index, const std::filesystem::path& outside) {
    auto state = store.write();
    if (!state->rollback_dialog || folder_index >= state->rollback_dialog->folders.size()) return;
    auto& folder = state->rollback_dialog->folders[folder_index];
    // Only a folder the choice offers, and that may be allowed (a folder reached through a link, or
    // that was none when the history was read, never may).
    const auto offered = outside_folders_of(folder);
    if (std::ranges::none_of(offered, [&](const OutsideFolder& o) { return o.folder == outside && !o.refused; })) return;
    if (std::erase(folder.allowed, outside) == 0) folder.allowed.push_back(outside);
}

}  // namespace ovik
