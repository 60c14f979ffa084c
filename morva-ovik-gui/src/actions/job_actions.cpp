#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "actions/controller.hpp"
#include "events/reducer.hpp"
#include "jobs/background_jobs.hpp"
#include "log/failure_log.hpp"
#include "memory/mod.hpp"
#include "pipeline/path_text.hpp"
#include "plan/rename_plan.hpp"
#include "posix/folder_as_added.hpp"
#include "projects/project_selection.hpp"
#include "rollback/known_runs_memory.hpp"
#include "rollback/rollback_points.hpp"
#include "state/grouped_scan.hpp"

namespace ovik {
namespace {

// The folder as one place, whatever path names it; the path itself when it cannot be resolved.
std::filesystem::path resolved(const std::filesystem::path& folder) {
    std::error_code error;
    auto path = std::filesystem::weakly_canonical(folder, error);
    return error ? folder : path;
}

void claim(AppState& state, JobId job_id, RunFolderClaim::Kind kind, const std::filesystem::path& folder) {
    state.run_folders_in_flight.push_back(RunFolderClaim{job_id, kind, resolved(folder)});
}

// Folders dropped with rename history belong to the project from now on, so that its history
// lists their runs; a failure only costs that, and is logged.
void remember_dropped_folders(const EffectContext& context, const std::string& project,
                              const std::vector<std::filesystem::path>& folders) {
    auto memory = context.open_memory();
    if (!memory) {
        log_failure(fmt::format("could not remember the dropped folders for the project {}", project), memory.error());
        return;
    }
    for (const auto& folder : folders) {
        if (auto added = add_project_folder(*memory, project, folder); !added) {
            log_failure(fmt::format("could not remember the folder {} for the project {}", folder.string(), project),
                        added.error());
        }
    }
}

void finish_spawn(Controller& controller, SpawnResult started) {
    if (!started) apply_final_events(controller, std::move(started.error()));
}

// The job's folders as they really are, each with its identity, read once now (folder_as_added); the
// first refusal when one of them lies behind another user's link, and the folders as given then.
std::optional<std::string> add_folders(SourceJob& job, const std::vector<std::filesystem::path>& folders) {
    for (const auto& folder : folders) {
        auto added = folder_as_added(folder);
        if (!added) {
            // One folder the job must not reach refuses the whole job: the card shows the folders as
            // they were given, and the text says which link and whose.
            job.folders = folders;
            job.folder_identities.assign(folders.size(), std::nullopt);
            return added.error().text();
        }
        job.folders.push_back(std::move(added->path));
        job.folder_identities.push_back(added->identity);
    }
    return std::nullopt;
}

}  // namespace

bool run_folder_in_flight(const AppState& state, const std::filesystem::path& folder) {
    if (state.run_folders_in_flight.empty()) return false;  // no claim: nothing to resolve
    const auto place = resolved(folder);
    return std::ranges::any_of(state.run_folders_in_flight,
                               [&](const RunFolderClaim& claim) { return same_path(claim.folder, place); });
}

bool run_folder_in_flight(const AppState& state, const std::filesystem::path& folder, JobId except) {
    const auto others = [except](const RunFolderClaim& claim) { return claim.job_id != except; };
    if (std::ranges::none_of(state.run_folders_in_flight, others)) return false;
    const auto place = resolved(folder);
    return std::ranges::any_of(state.run_folders_in_flight, [&](const RunFolderClaim& claim) {
        return others(claim) && same_path(claim.folder, place);
    });
}

std::optional<std::filesystem::path> run_folder_of(const SourceJob& job, const WorkingSettings& settings) {
    if (settings.in_place) {
        if (job.folders.empty()) return std::nullopt;
        return job.folders.front();
    }
    return settings.destination;
}

std::optional<FolderIdentity> run_folder_identity_of(const SourceJob& job, const WorkingSettings& settings) {
    if (!settings.in_place) return settings.destination_identity;
    return job.folder_identities.empty() ? std::nullopt : job.folder_identities.front();
}

void apply_final_events(Controller& controller, std::vector<JobEvent> events) {
    for (auto& event : events) apply_job_event(controller.state, std::move(event), controller.effects);
}

void add_source_folder(Controller& controller, const std::vector<std::filesystem::path>& folders) {
    if (folders.empty()) return;
    SourceJob job;
    if (auto refused = add_folders(job, folders)) {
        // Still a job, so that the user sees why: failed from the start, nothing scanned and no
        // history read.
        auto state = controller.state.write();
        job.id = state->next_job_id++;
        job.status = job_status::Failed{std::move(*refused)};
        state->selected_job = job.id;
        state->jobs.push_back(std::move(job));
        return;
    }
    // The history is read from the folders the job now knows by their identities: a folder swapped
    // in between is refused, not read.
    auto named = named_folders_of(job);
    auto history = collect_rollback_folders(named, known_runs_reader(controller.effects));
    const bool has_history = !history.empty();
    JobId job_id = 0;
    {
        auto state = controller.state.write();
        job_id = state->next_job_id++;
        job.id = job_id;
        job.status = has_history ? JobStatus{job_status::RollbackFileFound{}} : JobStatus{job_status::Analyzing{0, 0}};
        if (has_history) remember_dropped_folders(controller.effects, current_project_name(*state), job.folders);
        state->jobs.push_back(std::move(job));
        state->selected_job = job_id;
        if (has_history) {
            if (state->rollback_dialog) {
                state->rollback_dialog->queued_jobs.push_back(job_id);
            } else {
                state->rollback_dialog = RollbackDialogState{std::move(history), {}, job_id};
            }
        } else if (!state->current_project || *state->current_project == default_project_name) {
            state->check_new_media = true;
        }
    }
    if (!has_history) {
        finish_spawn(controller, spawn_scan_job(controller.runner, controller.sender, job_id, std::move(named)));
    }
}

void on_select_job(AppStore& store, JobId job_id) {
    auto state = store.write();
    state->selected_job = job_id;
}

void on_remove_job(AppStore& store, JobId job_id) {
    auto state = store.write();
    const auto removed = std::erase_if(state->jobs, [job_id](const SourceJob& job) {
        return job.id == job_id && !status_is<job_status::Processing>(job.status);
    });
    // A selection that names no job would leave the Analysis column pointing at nothing.
    if (removed > 0 && state->selected_job == job_id) state->selected_job.reset();
}

void on_process(Controller& controller) {
    JobId job_id = 0;
    std::vector<RenameOp> operations;
    TextChoice<RunOperation> operation;
    std::filesystem::path run_folder;
    std::optional<FolderIdentity> run_folder_identity;
    std::vector<NamedFolder> sources;
    std::string project;
    {
        auto state = controller.state.write();
        auto* job = find_selected_job(*state);
        // Only a Ready job: a job that is already processing has its run in flight.
        if (job == nullptr || !job->scan || !status_is<job_status::Ready>(job->status)) return;
        const auto& settings = state->settings;
        operation = settings.in_place ? RunOperation::Move : settings.operation;
        auto folder = run_folder_of(*job, settings);
        if (!folder) return;
        run_folder = std::move(*folder);
        run_folder_identity = run_folder_identity_of(*job, settings);
        // The action bar says so while it lasts (FoldersInUse), and Process acts once it is free.
        if (run_folder_in_flight(*state, run_folder)) return;
        // Planned from the grouping the scan job made, not grouped again on this thread.
        auto plan = build_rename_plan(grouping_of(*job)->groups, settings, job->slash_choices);
        if (!plan || !plan->problems.empty() || plan->operations.empty()) {
            // The analysis is kept until what it is made from changes, and the disk is no part of
            // that: a file created at a planned name since would leave Process enabled and doing
            // nothing. Made again, the analysis shows the conflict and blocks Process.
            ++state->analysis_recheck;
            return;
        }
        operations = std::move(plan->operations);
        sources = named_folders_of(*job);
        job_id = job->id;
        job->status = job_status::Processing{0, 0};
        claim(*state, job_id, RunFolderClaim::Kind::Process, run_folder);
        save_current_project(*state, controller.effects);
        project = current_project_name(*state);
    }
    // Remembered before the run starts: a run that is cut off (the program killed part-way) is still
    // in the project's history, and can be found and undone there.
    carry_out_effects({effect::RememberRunFolder{project, run_folder}}, controller.effects);
    finish_spawn(controller,
                 spawn_process_job(controller.runner, controller.sender, job_id, std::move(operations),
                                   std::move(operation),
                                   RunFolders{NamedFolder(std::move(run_folder), run_folder_identity), std::move(sources)},
                                   controller.effects));
}

void on_rollback_run(Controller& controller, JobId job_id) {
    std::filesystem::path rollback_file;
    std::optional<RecordedRun> from;
    std::optional<KnownRun> own_run;
    bool own_run_recorded = false;
    {
        auto state = controller.state.write();
        auto* job = find_job(*state, job_id);
        if (job == nullptr || !status_is<job_status::Done>(job->status) || !job->report ||
            job->report->rollback_file.empty()) {
            return;
        }
        rollback_file = job->report->rollback_file;
        const auto folder = rollback_file.parent_path();
        if (run_folder_in_flight(*state, folder)) return;
        // The card's run and those recorded after it; the runs before it belong to other jobs.
        from = job->report->recorded_run;
        // What the run kept of itself: a move into a destination goes back into the folders its files
        // came from, and a run in place of a job of several folders renamed files in each of them.
        // Its word is spent with this undo: taken, not copied.
        own_run = std::exchange(job->report->known_run, std::nullopt);
        own_run_recorded = job->report->known_run_recorded;
        claim(*state, job_id, RunFolderClaim::Kind::Rollback, folder);
    }
    finish_spawn(controller, spawn_rollback_job(controller.runner, controller.sender, job_id, std::move(rollback_file),
                                                      std::move(from), std::move(own_run), own_run_recorded,
                                                      controller.effects));
}

void reload_project_history(Controller& controller) {
    std::string project;
    {
        auto state = controller.state.write();
        if (!state->current_project || state->history_loading) return;
        if (state->history && state->history->project == *state->current_project) return;
        state->history_loading = true;
        project = *state->current_project;
    }
    finish_spawn(controller, spawn_history_job(controller.runner, controller.sender, std::move(project), controller.effects));
}

}  // namespace ovik
