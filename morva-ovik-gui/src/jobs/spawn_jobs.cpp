/*
 * Starts the background jobs. Each spawn function packs its arguments into a closure and gives it
 * to the job runner; once running, the job reports through the sender. All of them go through
 * start, which also takes a second closure that makes the events the job would have ended with.
 * That closure runs only when the runner refuses the job, and its events go back to the caller as
 * the error, so the caller has the closing events that no job will send.
 */
#include <fmt/format.h>

#include "jobs/background_jobs.hpp"
#include "log/failure_log.hpp"

namespace ovik {
namespace {

std::string refusal_text(const std::string& reason) {
    return fmt::format("Background job could not start: {}", reason);
}

// On success the result is empty and final_events is not called. On a refusal the runner's reason
// goes through refusal_text, so "no thread" becomes "Background job could not start: no thread",
// and final_events turns that text into events.
template <class Job>
SpawnResult start(job_runner::JobRunner& runner, Job job, auto final_events) {
    auto started = runner.start(std::move(job));
    if (started) return {};
    return std::unexpected(final_events(refusal_text(started.error())));
}

}  // namespace

SpawnResult spawn_scan_job(job_runner::JobRunner& runner, JobSender sender, JobId job_id, Folders folders) {
    // job_id is copied into both closures, since the second one still needs it after the job
    // closure has been moved into the runner.
    return start(
        runner,
        [sender = std::move(sender), job_id, folders = std::move(folders)] { run_scan_job(sender, job_id, folders); },
        [job_id](std::string text) { return std::vector<JobEvent>{job_event::ScanFinished{job_id, std::move(text)}}; });
}

SpawnResult spawn_rollback_job(job_runner::JobRunner& runner, JobSender sender, JobId job_id,
                               std::filesystem::path rollback_file, std::optional<RecordedRun> from,
                               std::optional<KnownRun> own_run, bool own_run_recorded, EffectContext context) {
    return start(
        runner,
        [sender = std::move(sender), job_id, file = std::move(rollback_file), from = std::move(from),
         own_run = std::move(own_run), own_run_recorded, context = std::move(context)] {
            run_rollback_job(sender, job_id, file, from, own_run, own_run_recorded, context);
        },
        [job_id](std::string text) {
            // The refusal text stands as the error where a finished rollback would have its
            // result.
            return std::vector<JobEvent>{job_event::RollbackFinished{job_id, std::unexpected(std::move(text)), {}}};
        });
}

SpawnResult spawn_process_job(job_runner::JobRunner& runner, JobSender sender, JobId job_id,
                              std::vector<RenameOp> operations, TextChoice<RunOperation> operation,
                              RunFolders folders, EffectContext context) {
    return start(
        runner,
        [sender = std::move(sender), job_id, operations = std::move(operations), operation = std::move(operation),
         folders = std::move(folders), context = std::move(context)] {
            run_process_job(sender, job_id, operations, operation, folders, context);
        },
        [job_id](std::string text) {
            return std::vector<JobEvent>{job_event::ProcessFinished{job_id, std::move(text)}};
        });
}

SpawnResult spawn_history_job(job_runner::JobRunner& runner, JobSender sender, std::string project,
                              EffectContext context) {
    // project is copied into both closures, not moved: the order in which the arguments are built
    // is unspecified, so a move into one could leave the other an empty name.
    return start(
        runner,
        [sender = std::move(sender), project, context = std::move(context)]() {
            run_load_project_history_job(sender, project, context);
        },
        [project](const std::string& text) {
            // The history shows empty: the reason goes to the log.
            log_failure(fmt::format("could not load the run history of the project {}", project), text);
            return std::vector<JobEvent>{job_event::HistoryLoaded{project, {}}};
        });
}

SpawnResult spawn_rollback_and_rescan_job(job_runner::JobRunner& runner, JobSender sender, JobId job_id,
                                          std::vector<RollbackFolder> folders, Folders job_folders,
                                          EffectContext context) {
    return start(
        runner,
        [sender = std::move(sender), job_id, folders = std::move(folders), job_folders = std::move(job_folders),
         context = std::move(context)] { run_rollback_and_rescan_job(sender, job_id, folders, job_folders, context); },
        [job_id](std::string text) {
            // This job ends a rollback and a scan, so a refusal must close both, in that order and
            // with the same text. The first event therefore copies text and does not move it.
            return std::vector<JobEvent>{job_event::RollbackFinished{job_id, std::unexpected(text), {}},
                                         job_event::ScanFinished{job_id, text}};
        });
}

}  // namespace ovik
