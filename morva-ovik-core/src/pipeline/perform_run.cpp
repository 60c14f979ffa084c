#include "pipeline/perform_run.hpp"

#include <algorithm>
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

// Through the folders the run holds, as the files themselves are reached.
void remove_leftovers_in_target_folders(FolderPlaces& places, const std::vector<RenameOp>& operations) {
    std::unordered_set<std::filesystem::path, SamePathHash, SamePathEqual> folders;
    for (const RenameOp& op : operations) {
        std::filesystem::path folder = folder_of(op.target);
        if (folders.contains(folder)) continue;
        if (auto place = places.folder_place(folder)) remove_partial_copies(place->folder());
        folders.insert(std::move(folder));
    }
}

// Why the run cannot start in the folder `folder`, which the run was to hold.
CoreError unusable_folder(const std::filesystem::path& folder, const NoPlace& refusal) {
    if (refusal.why == NoPlaceWhy::Changed) return folder_swapped(folder);
    return folder_unopenable(folder, refusal.why == NoPlaceWhy::Missing ? ENOENT : refusal.error);
}

// Holds the job's folders beside the run folder, each checked to be the folder the job added before
// any file moves; returns the folders as the run holds them, for its record.
CoreResult<std::vector<NamedFolder>> hold_sources(FolderPlaces& places, const OpenedFolder& run_folder,
                                                  const std::vector<NamedFolder>& sources) {
    std::vector<NamedFolder> held;
    for (const NamedFolder& source : sources) {
        if (same_path(source.path, run_folder.path)) {
            // The run folder itself (a job renamed in place): held already, and the job's folder.
            if (source.identity && *source.identity != run_folder.folder_identity()) {
                return std::unexpected(unusable_folder(source.path, NoPlace{NoPlaceWhy::Changed, 0}));
            }
            continue;
        }
        const FolderPlaces::Root root = places.add_tree(source);
        if (auto opened = places.open_root(root); !opened) {
            return std::unexpected(unusable_folder(source.path, opened.error()));
        }
        held.emplace_back(source.path, places.root_identity(root));
    }
    return held;
}

// Writes the marks so far over the history file. The run holds the folder's history, and recording
// it merged the older per-run files away, so unlike a full save this neither lists the folder (a
// large one costs more than the writing) nor flushes it (see WriteDurability). A checkpoint that
// cannot be written is tried again at the next one; only the final save reports its failure.
// Returns the size of the text it wrote, or tried to write.
std::size_t save_checkpoint(const OpenedFolder& run_folder, const RollbackHistory& history) {
    auto text = readable_history_text(history);
    if (!text) return 0;
    write_history_text(run_folder.fd.get(), history_file_name, run_folder.path / history_file_name, *text,
                       WriteDurability::TextOnly);
    return text->size();
}

}  // namespace

CoreResult<PerformedRun> perform_run(const RunFolders& folders, const std::vector<RenameOp>& operations,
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
    // all reach that folder, whatever its path names meanwhile. So are the job's folders, which the
    // files come from: each is checked to be the folder the job added before any file moves
    // (run_race_test: a source folder swapped for a link to another folder of clips while a move
    // runs).
    auto held = hold_folder(folders.run);
    if (!held) return std::unexpected(held.error());
    FolderPlaces places;
    places.add_held_tree(*held);
    auto sources = hold_sources(places, *held, folders.sources);
    if (!sources) return std::unexpected(sources.error());
    // The run's read-change-write of the history spans many calls: hold the folder's history
    // throughout, so that no other run or rollback of this folder interleaves.
    auto lock = lock_history(*held);
    if (!lock) return std::unexpected(lock.error());
    // Whatever an earlier run cut off by a crash left half-written goes first.
    remove_abandoned_history_temporaries(held->fd.get());
    remove_leftovers_in_target_folders(places, operations);
    auto history = load_history(*held);
    if (!history) return std::unexpected(history.error());
    // So do the deletes of copies that an undo of this folder began and did not end.
    PerformedRun result;
    ContentComparer compare;
    for (const RollbackOutcome& settled : finish_set_aside_copies(*held, history->runs, compare)) {
        if (settled.error) result.problems.push_back(*settled.error);
    }
    std::vector<std::string> kept;
    auto rollback_file = record_run(*held, *history, pairs, operation, &kept);
    if (!rollback_file) return std::unexpected(rollback_file.error());
    RollbackRecord& run = history->runs.back();

    result.rollback_file = std::move(*rollback_file);
    result.run_index = history->runs.size() - 1;
    result.known = known_run_of(*held, run, result.run_index, std::move(*sources));
    if (recorded) recorded(result.known);
    const std::uint64_t total = operations.size();
    std::uint64_t done = 0;
    std::size_t unsaved = 0;
    auto last_save = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration last_save_took{0};
    std::size_t last_save_bytes = 0;
    for (const RenameOp& op : operations) {
        auto applied = apply_operation(places, op.file.path, op.target, operation);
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
    if (auto saved = save_history(*held, *history, &kept); !saved) result.problems.push_back(saved.error().text());
    // A per-run file that neither save could remove is told once.
    std::ranges::sort(kept);
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    result.problems.insert(result.problems.end(), kept.begin(), kept.end());
    auto problems = verify_run(run, &places);
    result.problems.insert(result.problems.end(), problems.begin(), problems.end());
    // What the run never copied or moved, its record vouches for no more: a history rewritten to
    // call such an entry Done must not have a file the run never touched moved on the record's word.
    for (std::size_t e = 0; e < run.entries.size(); ++e) {
        if (run.entries[e].status == RollbackStatus::Done) continue;
        if (result.known.undone.size() <= e) result.known.undone.resize(e + 1, false);
        result.known.undone[e] = true;
    }
    result.run = run;
    return result;
}

}  // namespace ovik
