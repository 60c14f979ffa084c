#pragma once

// One whole copy or move run, the way the process job performs it: the run is recorded in the run
// folder's rollback history before any file is touched; each file is then copied or moved and its
// entry marked; the marks reach the history file as the run goes, so a run cut off by a crash or a
// kill loses at most the marks of its last few files; the finished run is saved and checked.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core_error.hpp"
#include "pipeline/rename_op.hpp"
#include "pipeline/run_operation.hpp"
#include "posix/folder_walk.hpp"
#include "rollback/history_files.hpp"
#include "rollback/known_runs.hpp"
#include "rollback/records.hpp"

namespace ovik {

// When the marks made so far are saved while the run goes: after this many files or once this much
// time has passed since the last save, whichever comes first. Each save writes the folder's whole
// history, so once it is large (`large_history_bytes` of text and more) a save also waits until four
// times as long as the last one took has passed since it: the saves then take at most a fifth of
// the run. A folder's 25th run of 10,000 files otherwise wrote its 60 MB history forty times over
// (BM_InPlaceRunOf10000FilesAfter24Runs: 20 s instead of under 2).
struct CheckpointPolicy {
    std::size_t files = 256;
    std::chrono::milliseconds interval{1000};
    std::size_t large_history_bytes = std::size_t{4} << 20;
};

struct PerformedRun {
    std::filesystem::path rollback_file;                                // the history file written
    std::vector<PathPair> succeeded;                                    // (source, target), plan order
    std::vector<std::pair<std::filesystem::path, std::string>> failed;  // (source, error text)
    // What the start could not settle of a copy an earlier undo set aside, a failed final save, then
    // what the check found.
    std::vector<std::string> problems;
    RollbackRecord run;                 // the run as last marked
    std::size_t run_index = 0;          // its position among the runs of the folder's history
    // What the program keeps of the run (known_runs.hpp): as recorded before its first file moved,
    // with the entries it did not copy or move (failed, or never reached) vouched for no more.
    KnownRun known;
};

// The folders a run acts in, each with the identity it had when the user chose it: the run folder
// (where its history is kept; a destination's targets lie in it) and the folders of the job whose
// files it copies or moves (their files, and in place their new names, lie in them or below them).
// The run opens each once and reaches every file through them, never by its whole path.
struct RunFolders {
    NamedFolder run;
    std::vector<NamedFolder> sources;
};

// Told after each file: how many are done, of how many.
using RunProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;
// Told once the run is recorded in its folder's history and before its first file moves: what the
// program keeps of it in its own data, so that its undo can trust it later.
using RunRecorded = std::function<void(const KnownRun& run)>;

// An operation that arrived as unknown text fails with the naming-pattern error
// "Invalid operation: {} (expected copy or move)" before anything is written. Failing to take the
// folder's history, to record the run or to read it back fails the whole run before any file is
// touched, and so does a run folder or a source folder that cannot be opened, or whose identity is
// known and that is not that folder any more (each named in the error, with what to do). A file
// that lies in none of the folders, or below one only through a link or "..", fails alone. Once
// files have been copied or moved the run always returns them: a final save that fails becomes a
// problem. Partial copies left in a target folder by an earlier copy that died are removed before
// the run starts.
CoreResult<PerformedRun> perform_run(const RunFolders& folders, const std::vector<RenameOp>& operations,
                                     const TextChoice<RunOperation>& operation, const RunProgress& progress = {},
                                     const CheckpointPolicy& checkpoints = {}, const RunRecorded& recorded = {});

}  // namespace ovik
