#pragma once

// The controller actions that the window's handlers call. Each takes the state's write once for the
// whole action and releases it before it starts a job; a job that cannot start has its final
// events applied at once, so its card never waits for them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "events/effects.hpp"
#include "events/job_event.hpp"
#include "job_runner/runner.hpp"
#include "state/app_state.hpp"

namespace ovik {

// What the actions need besides the state: the job-event sender they clone into every job, the
// runner that starts the jobs, and what the job events' effects reach the project memory through.
struct Controller {
    AppStore& state;
    JobSender sender;
    job_runner::JobRunner& runner;
    EffectContext effects;
};

// The jobs column. A job is made of the folders, each kept where it really is with its identity
// (folder_as_added); when one of them lies behind another user's link, the job fails at once with
// the refusal as its text, and nothing is scanned and no history read.
void add_source_folder(Controller& controller, const std::vector<std::filesystem::path>& folders);
void on_select_job(AppStore& store, JobId job_id);
// Removes the job's card unless the job is processing.
void on_remove_job(AppStore& store, JobId job_id);

// The Analysis column's "Process": only for the selected job while it is Ready, with a plan that
// has no error, no problem and at least one operation, on a run folder that no other process or
// rollback job is working on. A plan that fails where the analysis showed none (a file took a
// planned name since) counts in `analysis_recheck`, so that the analysis is made again and shows
// why.
void on_process(Controller& controller);

// Where a run of the job with these settings records its history: renaming in place, the job's
// first folder; else the destination. None without one.
std::optional<std::filesystem::path> run_folder_of(const SourceJob& job, const WorkingSettings& settings);
// The identity that folder had when it was added or chosen, when known.
std::optional<FolderIdentity> run_folder_identity_of(const SourceJob& job, const WorkingSettings& settings);

// The Processed column's "Rollback" of a Done job's run, unless a job is working on its folder.
void on_rollback_run(Controller& controller, JobId job_id);

// Starts loading the current named project's run history unless it is loaded or loading.
void reload_project_history(Controller& controller);

// Whether a process or rollback job is working on the folder (compared as the same place).
bool run_folder_in_flight(const AppState& state, const std::filesystem::path& folder);
// The same, leaving out the jobs of `except`.
bool run_folder_in_flight(const AppState& state, const std::filesystem::path& folder, JobId except);

// Applies the final events of a job that could not start, each under a write of its own.
void apply_final_events(Controller& controller, std::vector<JobEvent> events);

// The Analysis column's settings: each stores the value and saves the current project in the same
// write; the "/" handling and the separator also forget a remembered "/" choice. The destination
// is never stored, so its setter needs the state alone: it keeps the folder where it really is, with
// its identity (folder_as_added), and one behind another user's link is not set but refused, the
// refusal standing in `destination_refusal` until a destination is set.
void set_naming_mode(Controller& controller, TextChoice<NamingMode> mode);
void set_pattern(Controller& controller, std::string pattern);
void set_prefix(Controller& controller, std::string prefix);
void set_res_marker(Controller& controller, bool on);
void set_slash_mode(Controller& controller, TextChoice<SlashMode> mode);
void set_slash_separator(Controller& controller, std::string separator);
void set_use_audio_labels(Controller& controller, bool on);
void set_in_place(Controller& controller, bool on);
void set_operation(Controller& controller, TextChoice<RunOperation> operation);
void set_destination(AppStore& store, std::optional<std::filesystem::path> destination);

}  // namespace ovik
