#include "pipeline/perform_run.hpp"

#include <unordered_set>

#include <fmt/format.h>

#include "pipeline/apply_operation.hpp"
#include "pipeline/partial_copies.hpp"
#include "pipeline/path_text.hpp"
#include "rollback/history_io.hpp"
#include "rollback/history_json.hpp"
#include "rollback/history_lock.hpp"
#include "rollback/run_entries.hpp"
#include "rollback/set_aside_copies.hpp"

namespace ovik {
namespace {

// The target folders below the held run folder are reached from it; others by their paths.
void remove_leftovers_in_target_folders(const OpenedFolder& run_folder, const std::vector<RenameOp>& operations) {
    std::unordered_set<std::filesystem::path, SamePathHash, SamePathEqual> folders;
    for (const RenameOp& op : operations) {
        std::filesystem::path folder = folder_of(op.target);
        if (folders.contains(folder)) continue;
        if (!written_below(run_folder, op.target)) {
            remove_partial_copies(folder);
        } else if (auto place = reach_below(run_folder, op.target)) {
            remove_partial_copies(place->folder);
        }
        folders.insert(std::move(folder));
    }
}

// Writes the marks so far over the history file. The run holds the folder's history, and recording
// it merged the older per-run files away, so unlike a full save this neither lists the folder (a
// large one costs more than the writing) nor flushes it (see WriteDurability). A checkpoint that
// cannot be written is tried again at the next one; only the final save reports its failure.
// Returns the size of the text it wrote, or tried to write.
std::size_t save_checkpoint(const OpenedFolder& run_folder, const RollbackHistory& history) {
    auto text = readable_history_text(history);
    if (!text) return 0;
    write_history_text(run_folder.fd.get(), history_file_name, *text, WriteDurability::TextOnly);
    return text->size();
}

}  // namespace

CoreResult<PerformedRun> perform_run(const NamedFolder& run_folder, const std::vector<RenameOp>& operations,
                                     const TextChoice<RunOperation>& choice, const RunProgress& progress,
                                     const CheckpointPolicy& checkpoints, const RunRecorded& recorded) {
    if (!choice) {
        return std::unexpected(
            CoreError::naming_pattern(fmt::format("Invalid operation: {} (expected copy or move)", choice.error())));
    }
    const RunOperation operation = *choice;
    std::vector<PathPair> pairs;
    pairs.reserve(operations.size());
    for (const RenameOp& op : operations) pairs.emplace_back(op.file.path, op.target);

    // The run folder is opened once: its lock, its history, its saves and the files written below it
    // all reach that folder, whatever its path names meanwhile.
    auto held = hold_folder(run_folder);
    if (!held) return std::unexpected(held.error());
    // The run's read-change-write of the history spans many calls: hold the folder's history
    // throughout, so that no other run or rollback of this folder interleaves.
    auto lock = lock_history(*held);
    if (!lock) return std::unexpected(lock.error());
    // Whatever an earlier run cut off by a crash left half-written goes first.
    remove_abandoned_history_temporaries(held->fd.get());
    remove_leftovers_in_target_folders(*held, operations);
    auto history = load_history(*held);
    if (!history) return std::unexpected(history.error());
    // So do the deletes of copies that an undo of this folder began and did not end.
    PerformedRun result;
    ContentComparer compare;
    for (const RollbackOutcome& settled : finish_set_aside_copies(*held, *history, compare)) {
        if (settled.error) result.problems.push_back(*settled.error);
    }
    auto rollback_file = record_run(*held, *history, pairs, operation);
    if (!rollback_file) return std::unexpected(rollback_file.error());
    RollbackRecord& run = history->runs.back();

    result.rollback_file = std::move(*rollback_file);
    result.run_index = history->runs.size() - 1;
    result.known = known_run_of(*held, run, result.run_index);
    if (recorded) recorded(result.known);
    const std::uint64_t total = operations.size();
    std::uint64_t done = 0;
    std::size_t unsaved = 0;
    auto last_save = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration last_save_took{0};
    std::size_t last_save_bytes = 0;
    for (const RenameOp& op : operations) {
        auto applied = apply_operation(*held, op.file.path, op.target, operation);
        std::optional<std::string> error;
        if (applied) {
            result.succeeded.emplace_back(op.file.path, op.target);
        } else {
            error = applied.error().text;
            result.failed.emplace_back(op.file.path, applied.error().text);
        }
        mark_entry(run, op.file.path, op.target, error);
        if (progress) progress(++done, total);
        ++unsaved;
        const auto since_save = std::chrono::steady_clock::now() - last_save;
        const bool due = (unsaved >= checkpoints.files || since_save >= checkpoints.interval) &&
                         (last_save_bytes < checkpoints.large_history_bytes || since_save >= 4 * last_save_took);
        if (due && done < total) {  // the last file's mark goes with the final save
            const auto started = std::chrono::steady_clock::now();
            last_save_bytes = save_checkpoint(*held, *history);
            unsaved = 0;
            last_save = std::chrono::steady_clock::now();
            last_save_took = last_save - started;
        }
    }
    // The files have been copied or moved by now: a history that cannot be saved must not hide
    // which file went where, so the result still comes back, with the failure among its problems.
    if (auto saved = save_history(*held, *history); !saved) result.problems.push_back(saved.error().text());
    auto problems = verify_run(run, &*held);
    result.problems.insert(result.problems.end(), problems.begin(), problems.end());
    result.run = run;
    return result;
}

}  // namespace ovik
