#include <fmt/format.h>

#include "history/run_history.hpp"
#include "jobs/background_jobs.hpp"
#include "jobs/job_guard.hpp"
#include "memory/mod.hpp"
#include "pipeline/apply_operation.hpp"
#include "pipeline/path_text.hpp"
#include "rollback/history_files.hpp"
#include "rollback/history_lock.hpp"
#include "rollback/run_entries.hpp"
#include "rollback/undo.hpp"

namespace ovik {
namespace {

job_event::ProcessFinished process_failure(JobId job_id, const CoreError& error) {
    return job_event::ProcessFinished{job_id, error.text()};
}

job_event::ProcessFinished process_run(const JobSender& sender, JobId job_id, const std::vector<RenameOp>& operations,
                                       const std::string& operation, const std::filesystem::path& run_folder) {
    if (operation != "copy" && operation != "move") {
        return process_failure(
            job_id, CoreError::naming_pattern(fmt::format("Invalid operation: {} (expected copy or move)", operation)));
    }
    std::vector<PathPair> pairs;
    pairs.reserve(operations.size());
    for (const auto& op : operations) pairs.emplace_back(op.file.path, op.target);

    // The run's read-change-write of the history spans many calls: hold the folder's history
    // throughout, so that no other run or rollback of this folder interleaves.
    auto lock = lock_history(run_folder);
    if (!lock) return process_failure(job_id, lock.error());
    auto rollback_file = record_run(run_folder, pairs, operation);
    if (!rollback_file) return process_failure(job_id, rollback_file.error());
    auto history = load_history(run_folder);
    if (!history) return process_failure(job_id, history.error());
    if (history->runs.empty()) {
        return process_failure(job_id, CoreError::io(fmt::format("the rollback history of {} lost the run just recorded",
                                                                 display_path(run_folder))));
    }
    RollbackRecord& run = history->runs.back();

    RunReport report;
    report.rollback_file = *rollback_file;
    report.operation = operation;
    const std::uint64_t total = operations.size();
    std::uint64_t done = 0;
    for (const auto& op : operations) {
        auto applied = apply_operation(op.file.path, op.target, operation);
        std::optional<std::string> error;
        if (applied) {
            report.succeeded.emplace_back(op.file.path, op.target);
        } else {
            error = applied.error().text;
            report.failed.emplace_back(op.file.path, applied.error().text);
        }
        mark_entry(run, op.file.path, op.target, error);
        sender.send(job_event::ProcessProgress{job_id, ++done, total});
    }
    // The files have been copied or moved by now: a history that cannot be saved must not hide
    // which file went where, so the report still goes out with the failure as its first problem.
    if (auto saved = save_history(run_folder, *history); !saved) report.problems.push_back(saved.error().text());
    auto problems = verify_run(run);
    report.problems.insert(report.problems.end(), problems.begin(), problems.end());
    return job_event::ProcessFinished{job_id, std::move(report)};
}

}  // namespace

void run_process_job(const JobSender& sender, JobId job_id, const std::vector<RenameOp>& operations,
                     const std::string& operation, const std::filesystem::path& run_folder) {
    run_guarded([&] { sender.send(process_run(sender, job_id, operations, operation, run_folder)); },
                [&](const std::string& failure) { sender.send(job_event::ProcessFinished{job_id, failure}); });
}

void run_rollback_job(const JobSender& sender, JobId job_id, const std::filesystem::path& rollback_file) {
    run_guarded(
        [&] {
            auto outcomes = ovik::rollback_file(rollback_file);
            if (!outcomes) {
                sender.send(job_event::RollbackFinished{job_id, true, outcomes.error().text()});
                return;
            }
            std::uint64_t restored = 0, failed = 0;
            const std::string* first_error = nullptr;
            for (const auto& outcome : *outcomes) {
                (outcome.error ? failed : restored) += 1;
                if (outcome.error && first_error == nullptr) first_error = &*outcome.error;
            }
            // Nothing came back: the files still carry the run's names, so this is no rollback and
            // the job stays Done, with its Rollback button, instead of reading "Rolled back".
            if (restored == 0 && failed > 0) {
                sender.send(job_event::RollbackFinished{
                    job_id, true, fmt::format("nothing restored, {} failed ({})", failed, *first_error)});
                return;
            }
            sender.send(job_event::RollbackFinished{
                job_id, false, fmt::format("Rollback complete: {} restored, {} failed", restored, failed)});
        },
        [&](const std::string& failure) { sender.send(job_event::RollbackFinished{job_id, true, failure}); });
}

void run_load_project_history_job(const JobSender& sender, const std::string& project) {
    run_guarded(
        [&] {
            std::vector<std::filesystem::path> folders;
            if (auto memory = open_memory()) {
                if (auto listed = list_project_folders(*memory, project)) folders = std::move(*listed);
            }
            sender.send(job_event::HistoryLoaded{project, collect_run_history(folders)});
        },
        [&](const std::string&) { sender.send(job_event::HistoryLoaded{project, {}}); });
}

}  // namespace ovik
