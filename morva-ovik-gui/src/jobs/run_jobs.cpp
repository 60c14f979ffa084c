#include <fmt/format.h>

#include "history/run_history.hpp"
#include "jobs/background_jobs.hpp"
#include "jobs/job_guard.hpp"
#include "log/failure_log.hpp"
#include "memory/mod.hpp"
#include "pipeline/path_text.hpp"
#include "pipeline/perform_run.hpp"
#include "jobs/rollback_tally.hpp"
#include "rollback/known_runs_memory.hpp"
#include "rollback/undo.hpp"

namespace ovik {
namespace {

job_event::ProcessFinished process_failure(JobId job_id, const CoreError& error) {
    return job_event::ProcessFinished{job_id, error.text()};
}

job_event::ProcessFinished process_run(const JobSender& sender, JobId job_id, const std::vector<RenameOp>& operations,
                                       const TextChoice<RunOperation>& operation, const RunFolders& folders,
                                       const EffectContext& context) {
    bool kept = false;
    auto performed = perform_run(
        folders, operations, operation,
        [&](std::uint64_t done, std::uint64_t total) { sender.send(job_event::ProcessProgress{job_id, done, total}); },
        {}, [&](const KnownRun& run) { kept = record_known_run(context, run); });
    if (!performed) return process_failure(job_id, performed.error());
    // The memory's record stops vouching for the entries the run did not copy or move.
    std::vector<std::size_t> not_done;
    for (std::size_t e = 0; e < performed->known.undone.size(); ++e) {
        if (performed->known.undone[e]) not_done.push_back(e);
    }
    if (kept && !not_done.empty()) (void)known_runs_spender(context)({SpentEntries{&performed->known, std::move(not_done)}});
    RunReport report;
    report.rollback_file = std::move(performed->rollback_file);
    report.operation = *operation;  // a run that took place had a known operation
    report.recorded_run = RecordedRun{performed->run_index,        performed->run.created_utc,
                                      performed->run.operation,    performed->run.entries.size(),
                                      performed->known.run_folder, performed->known.digest};
    // The card holds its run in hand whatever the memory did: where the memory keeps the run's
    // record, the card's undo notes that record as spent before it acts; where the memory has none
    // (it could not keep it, or was deleted since), no copy of the record is left to replay, and the
    // run in hand serves (entry_trust.hpp).
    report.known_run = std::move(performed->known);
    report.known_run_recorded = kept;
    report.succeeded = std::move(performed->succeeded);
    report.failed = std::move(performed->failed);
    report.problems = std::move(performed->problems);
    return job_event::ProcessFinished{job_id, std::move(report)};
}

}  // namespace

void run_process_job(const JobSender& sender, JobId job_id, const std::vector<RenameOp>& operations,
                     const TextChoice<RunOperation>& operation, const RunFolders& folders,
                     const EffectContext& context) {
    run_guarded([&] { sender.send(process_run(sender, job_id, operations, operation, folders, context)); },
                [&](const std::string& failure) { sender.send(job_event::ProcessFinished{job_id, failure}); });
}

void run_rollback_job(const JobSender& sender, JobId job_id, const std::filesystem::path& rollback_file,
                      const std::optional<RecordedRun>& from, const std::optional<KnownRun>& own_run,
                      bool own_run_recorded, const EffectContext& context) {
    run_guarded(
        [&] {
            UndoScope scope;
            if (own_run) scope.known.push_back(*own_run);
            scope.known_may_be_recorded = own_run_recorded;
            scope.recorded_in = known_runs_reader(context);
            scope.spend = known_runs_spender(context);
            auto outcomes = ovik::rollback_file(rollback_file, from, scope);
            if (!outcomes) {
                sender.send(job_event::RollbackFinished{job_id, std::unexpected(outcomes.error().text()), {}});
                return;
            }
            RollbackTally tally;
            tally.add(*outcomes, folder_of(rollback_file));
            // Nothing came back: the files still carry the run's names, so this is no rollback and
            // the job stays Done, with its Rollback button, instead of reading "Rolled back".
            if (tally.restored() == 0 && tally.failed() > 0) {
                sender.send(job_event::RollbackFinished{
                    job_id,
                    std::unexpected(fmt::format("nothing restored, {} failed ({}){}", tally.failed(),
                                                *tally.first_error(), tally.left_note())),
                    {}});
                return;
            }
            sender.send(job_event::RollbackFinished{job_id, tally.complete_message(), {}});
        },
        [&](const std::string& failure) {
            sender.send(job_event::RollbackFinished{job_id, std::unexpected(failure), {}});
        });
}

void run_load_project_history_job(const JobSender& sender, const std::string& project, const EffectContext& context) {
    run_guarded(
        [&] {
            auto folders =
                with_memory_logged(context, fmt::format("could not list the folders of the project {}", project),
                                   [&](MemoryConnection& memory) { return list_project_folders(memory, project); });
            sender.send(job_event::HistoryLoaded{
                project, collect_run_history(folders ? *folders : std::vector<std::filesystem::path>{})});
        },
        [&](const std::string& failure) {
            log_failure(fmt::format("could not load the run history of the project {}", project), failure);
            sender.send(job_event::HistoryLoaded{project, {}});
        });
}

}  // namespace ovik
