#pragma once

// The background jobs: each runs on a thread of its own, owns copies of its inputs, never touches
// the application state and reports only by sending job events. Every job ends with its final
// event, also when its body throws. A spawn that cannot start its job returns the final events the
// caller applies in its place, so no job is left waiting for an event that never comes. A scan
// reads its files on worker threads of its own (jobs/ordered_reads.hpp), joined before it sends
// its final event.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "events/effects.hpp"
#include "events/job_event.hpp"
#include "job_runner/runner.hpp"
#include "jobs/ordered_reads.hpp"
#include "pipeline/perform_run.hpp"
#include "pipeline/rename_op.hpp"
#include "posix/folder_walk.hpp"
#include "rollback/undo.hpp"
#include "state/dialog_records.hpp"

namespace ovik {

// A job's folders, each with the identity it had when the job added it (named_folders_of): a scan
// walks a folder only while its path still leads to that folder.
using Folders = std::vector<NamedFolder>;
// Nothing when the job started; else the events that stand for its end.
using SpawnResult = std::expected<void, std::vector<JobEvent>>;

// The bodies, run on the job's thread. A scan reads its files on `threads` threads of its own. A
// folder whose path no longer leads to the folder the job added (swapped for a link, moved, removed)
// is not walked: the scan reports it as a failure naming it, and goes on with the others.
void run_scan_job(const JobSender& sender, JobId job_id, const Folders& folders,
                  std::size_t threads = reading_threads());
// Undoes the run `from` of the rollback file and every later run of it; without `from`, all its runs.
// The undo acts in the history's folder and, for a run this program made, in the folders it recorded:
// `own_run` (the card's own run, as its process job kept it; `own_run_recorded` when the project
// memory kept its record too) and those in the project memory.
void run_rollback_job(const JobSender& sender, JobId job_id, const std::filesystem::path& rollback_file,
                      const std::optional<RecordedRun>& from, const std::optional<KnownRun>& own_run,
                      bool own_run_recorded, const EffectContext& context);
// Records the run in the project memory before its first file moves (known_runs_memory.hpp). The
// run holds its run folder and the job's folders, each checked to be the folder the job added.
void run_process_job(const JobSender& sender, JobId job_id, const std::vector<RenameOp>& operations,
                     const TextChoice<RunOperation>& operation, const RunFolders& folders,
                     const EffectContext& context);
// Reads the project's folders through the context, then their run histories. A memory that fails is
// logged and loads an empty history.
void run_load_project_history_job(const JobSender& sender, const std::string& project, const EffectContext& context);
// Each chosen folder is undone in its own folder, the outside folders the user allowed, and, for runs
// this program made, the folders they recorded; only while its history is still the text the dialog
// read. A folder whose history changed since undoes nothing: its points are read again and the
// rollback's event carries them, for the dialog to show them (the scan then waits for the dialog).
void run_rollback_and_rescan_job(const JobSender& sender, JobId job_id, const std::vector<RollbackFolder>& folders,
                                 const Folders& job_folders, const EffectContext& context);

SpawnResult spawn_scan_job(job_runner::JobRunner& runner, JobSender sender, JobId job_id, Folders folders);
SpawnResult spawn_rollback_job(job_runner::JobRunner& runner, JobSender sender, JobId job_id,
                               std::filesystem::path rollback_file, std::optional<RecordedRun> from,
                               std::optional<KnownRun> own_run, bool own_run_recorded, EffectContext context);
SpawnResult spawn_process_job(job_runner::JobRunner& runner, JobSender sender, JobId job_id,
                              std::vector<RenameOp> operations, TextChoice<RunOperation> operation,
                              RunFolders folders, EffectContext context);
SpawnResult spawn_history_job(job_runner::JobRunner& runner, JobSender sender, std::string project,
                              EffectContext context);
SpawnResult spawn_rollback_and_rescan_job(job_runner::JobRunner& runner, JobSender sender, JobId job_id,
                                          std::vector<RollbackFolder> folders, Folders job_folders,
                                          EffectContext context);

}  // namespace ovik
