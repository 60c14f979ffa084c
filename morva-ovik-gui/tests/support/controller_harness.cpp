/*
 * Builds the controller the tests drive and lets them decide when its work happens. Jobs wait in
 * the runner, their events wait in the channel, and draining the channel brings the results into
 * the store. Reading the state before that shows the old values.
 */
#include "support/controller_harness.hpp"

#include <algorithm>
#include <stdexcept>

#include "analysis/job_analysis.hpp"

namespace ovik::testing {

std::vector<std::string> file_names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto name = entry.path().filename().string();
        if (entry.is_regular_file() && !name.starts_with('.')) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

namespace {
std::pair<JobSender, JobReceiver> make_channel() { return event_channel::channel<JobEvent>(); }
}  // namespace

ControllerHarness::ControllerHarness(AppState initial)
    : ControllerHarness(std::move(initial), make_channel()) {}

// Both ends come from one channel: the receiver stays here and the sender goes to the controller,
// which is built last because it uses the store and runner.
ControllerHarness::ControllerHarness(AppState initial, std::pair<JobSender, JobReceiver> channel)
    : store(std::move(initial)),
      receiver(std::move(channel.second)),
      controller{store, std::move(channel.first), runner} {}

void ControllerHarness::run_jobs() {
    runner.run_all();
    apply_events();
}

void ControllerHarness::apply_events() { drain_job_events(store, receiver, controller.effects); }

const SourceJob& ControllerHarness::job(JobId id) const {
    const auto* found = find_job(store.read(), id);
    // Throwing stops the test with the job's number, where a null pointer would crash it.
    if (found == nullptr) throw std::runtime_error("no job " + std::to_string(id));
    return *found;
}

std::string proposed_name(const AppState& state, const std::string& old_name) {
    // Works on the selected job, whichever one a test has in mind.
    const auto analysis = selected_job_analysis(state);
    if (!analysis) return {};
    for (const auto& group : analysis->groups) {
        for (const auto& row : group.rows) {
            if (row.old_name == old_name) return row.new_name;
        }
    }
    return {};
}

}  // namespace ovik::testing
