#pragma once

// What the controller tests share: a temporary folder that holds the project memory
// (OVIK_MEMORY_DB points into it for the test's life), the MXF fixtures (gui_fixtures.hpp), and a
// controller whose jobs run on the test thread when the test says so.

#include <filesystem>
#include <string>
#include <vector>

#include "actions/controller.hpp"
#include "events/reducer.hpp"
#include "state/app_state.hpp"
#include "support/gui_fixtures.hpp"
#include "test_support/files.hpp"
#include "test_support/env_scope.hpp"
#include "test_support/scratch_folder.hpp"

namespace ovik::testing {

// Points OVIK_MEMORY_DB at a fresh database file for as long as it lives.
class MemoryDbScope {
public:
    explicit MemoryDbScope(const std::filesystem::path& folder) : file_(folder / "memory" / "ovik.db") {
        env_.set("OVIK_MEMORY_DB", file_.string());
    }
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    EnvScope env_;
};

// The names of the regular files directly in the folder, sorted; hidden files (a leading ".",
// such as the history's lock file) left out.
std::vector<std::string> file_names(const std::filesystem::path& folder);

// The new name the selected job's analysis proposes for the file named `old_name`; empty when none.
std::string proposed_name(const AppState& state, const std::string& old_name);

// The state, the job-event channel and a runner that keeps jobs until the test runs them.
struct ControllerHarness {
    explicit ControllerHarness(AppState initial = AppState{});

    // Runs every waiting job (and those they start), then applies every event they sent.
    void run_jobs();
    // Applies the events sent so far without running more jobs.
    void apply_events();
    const AppState& state() const { return store.read(); }
    const SourceJob& job(JobId id) const;

    AppStore store;
    JobReceiver receiver;
    job_runner::QueuedRunner runner;
    Controller controller;

private:
    ControllerHarness(AppState initial, std::pair<JobSender, JobReceiver> channel);
};

}  // namespace ovik::testing
