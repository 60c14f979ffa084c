/*
 * Keeps the warning as one shown job plus a queue without repeats: showing fills the dialog or
 * extends the queue, and dismissing takes the whole dialog out and rebuilds it around the next job
 * that still has gap rows.
 */
#include "dialogs/essence_warning_actions.hpp"

#include <algorithm>

namespace ovik {

void show_essence_warning(AppState& state, JobId job_id) {
    auto& dialog = state.essence_dialog;
    if (!dialog) {
        dialog = EssenceDialogState{.job_id = job_id, .jobs = {}};
        return;
    }
    if (dialog->job_id == job_id || std::ranges::find(dialog->jobs, job_id) != dialog->jobs.end()) return;
    dialog->jobs.push_back(job_id);
}

void dismiss_essence_warning(AppStore& store) {
    auto state = store.write();
    auto taken = std::exchange(state->essence_dialog, std::nullopt);
    if (!taken) return;
    auto next = std::ranges::find_if(taken->jobs, [&](JobId id) {
        const auto* job = find_job(*state, id);
        return job != nullptr && !job->gap_rows.empty();
    });
    if (next == taken->jobs.end()) return;
    // Copied first, because the erase shifts the elements that next points into. With 4, 7 and 9
    // waiting and 4 no longer listed, 7 is shown while 4 and 9 stay queued.
    const JobId shown = *next;
    std::erase(taken->jobs, shown);
    state->essence_dialog = EssenceDialogState{.job_id = shown, .jobs = std::move(taken->jobs)};
}

}  // namespace ovik
