/*
 * Lookups over the jobs held in the state, by number, selection or scan. The pointers they return
 * point into `state.jobs`, so adding or removing jobs can leave them dangling.
 */
#include "state/app_state.hpp"

#include <algorithm>

namespace ovik {

SourceJob* find_job(AppState& state, JobId id) {
    auto found = std::find_if(state.jobs.begin(), state.jobs.end(), [id](const SourceJob& job) { return job.id == id; });
    return found == state.jobs.end() ? nullptr : &*found;
}

const SourceJob* find_job(const AppState& state, JobId id) {
    // The cast is sound because the other overload only searches, and the result is const again on
    // return.
    return find_job(const_cast<AppState&>(state), id);  // NOLINT(cppcoreguidelines-pro-type-const-cast)
}

SourceJob* find_selected_job(AppState& state) {
    return state.selected_job ? find_job(state, *state.selected_job) : nullptr;
}

const SourceJob* find_selected_job(const AppState& state) {
    return state.selected_job ? find_job(state, *state.selected_job) : nullptr;
}

const SourceJob* find_scanned_job(const AppState& state) {
    // A selected job without a scan falls through to the search: with job 1 selected but unscanned
    // and job 2 scanned, job 2 is returned.
    if (const auto* job = find_selected_job(state); job != nullptr && job->scan) return job;
    auto first = std::find_if(state.jobs.begin(), state.jobs.end(), [](const SourceJob& job) { return job.scan.has_value(); });
    return first == state.jobs.end() ? nullptr : &*first;
}

std::string current_project_name(const AppState& state) {
    return state.current_project.value_or(default_project_name);
}

}  // namespace ovik
