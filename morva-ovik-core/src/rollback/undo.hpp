#pragma once

// Undoing recorded runs: a copied file is deleted again, a moved file is moved back.
//
// A history file can come from anywhere (a dropped folder, another machine, an attacker), so its
// paths are trusted for nothing. An entry is undone only when both of its paths are absolute and end
// in ".mxf". Beyond that, an undo acts only inside the history's own folder, and, for each run, in
// the folders the user allowed for this undo and, when the run is one this program made (its record
// in the program's own data matches it: known_runs.hpp), in the folders that record names (a run
// into a destination moves files out of their folders; a job renamed in place records every
// folder's renames in its first folder's history). Each is reached from its folder one opened
// folder at a time, without following a link or going up; the rename or the delete then acts on
// those opened folders, so a folder swapped for a link meanwhile leads nowhere else (undo_race_test:
// a racing child swaps one in a loop). A file left because its folder was not allowed says which
// folder (RollbackOutcome::outside).
// - A copy is deleted only when it lies in the history's own folder or below it, when it is a regular
//   file (never a link), and when it still holds exactly the bytes of its original, which must exist
//   and be another file. The delete takes the file that was compared: its name is first moved aside
//   to a hidden name of its own that carries its old one (set_aside_names.hpp), and only a file that
//   is still the one compared is deleted there; anything else is put back and reported
//   (undo_race_test). So no file outside the folder is ever deleted, and no clip that is not a true
//   copy of another. A copy left set aside by an undo that was killed is finished by the next undo
//   or run of the folder (set_aside_copies.hpp).
// - A move is put back only when both its new path and its original lie in those folders, and only to
//   a place where nothing is: nothing is ever replaced. The file or link found at the new path is
//   renamed itself, never followed, as the run renamed it.
// Any other entry fails with a text saying why, and nothing is touched.
//
// A run that stopped half-way (or whose last save failed) left its entries Planned. Those whose file
// was plainly moved (the new path is there, the original gone) are moved back, and copies found on
// disk are deleted, under the same rules: a copy gets its name only once it is whole. Those whose file
// is at its original place while its new path is free were never done, or are back: they are marked
// RolledBack, without an outcome, so that the run no longer reads as done.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core_error.hpp"
#include "posix/folder_walk.hpp"
#include "rollback/known_runs.hpp"
#include "rollback/records.hpp"

namespace ovik {

// The result of undoing one file: the entry after the attempt, and the failure text when it failed.
struct RollbackOutcome {
    RollbackEntry entry;
    std::optional<std::string> error;
    // When it failed because the file would come out of, or go back into, a folder this undo was
    // not allowed to change: that folder. Allowing it (UndoScope) lets the next undo act there.
    std::optional<std::filesystem::path> outside;

    bool operator==(const RollbackOutcome&) const = default;
};

// One run of a history file as the process job that recorded it knows it. Runs are never removed
// from a history, but merging older per-run files puts runs before it, so the position is a hint and
// the run is recognised by its time, operation and number of entries.
struct RecordedRun {
    std::size_t index = 0;  // its position among the file's runs when it was recorded
    std::string created_utc;
    TextChoice<RunOperation> operation = no_choice<RunOperation>();
    std::size_t entries = 0;
    std::optional<FolderIdentity> folder;  // the run folder the run held, which its undo must hold too

    bool operator==(const RecordedRun&) const = default;
};

// Where an undo may act besides the history's own folder and what lies below it.
struct UndoScope {
    // Runs this program made, as it recorded them (known_runs.hpp): a run of the history that is one
    // of them may also be undone in the folders it recorded. Those the caller holds (the run it just
    // made), and those `recorded_in` reads for the folder the undo holds.
    std::vector<KnownRun> known;
    KnownRunsReader recorded_in;
    // Folders the user allowed for this undo, for every run of it.
    std::vector<NamedFolder> allowed;
};

// Undoes the runs from position `from` to the last, newest run first and each run's entries last
// first; Done entries, and Planned entries that a stopped run left behind, are attempted.
// `history_folder` is the folder of the history file the runs were read from, held by the caller.
// Never fails as a whole: every attempt gives one outcome.
std::vector<RollbackOutcome> undo_runs(std::vector<RollbackRecord>& runs, std::size_t from,
                                       const OpenedFolder& history_folder, const UndoScope& scope = {});

// Loads the folder's history, finishes the copies an earlier undo set aside (set_aside_copies.hpp),
// undoes its runs from position `from` on and saves it (in every case): all of it in the one folder
// held, which the path form opens once.
CoreResult<std::vector<RollbackOutcome>> rollback_run(const OpenedFolder& folder, std::size_t from,
                                                      const UndoScope& scope = {});
CoreResult<std::vector<RollbackOutcome>> rollback_run(const NamedFolder& folder, std::size_t from,
                                                      const UndoScope& scope = {});

// Undoes runs of one rollback file and writes it back in the form it was read. Touches no other
// rollback file. A whole history is undone from `from` (that run and every later one; without it,
// every run); a run that is no longer in the file fails with Io and nothing is undone. A file of the
// older per-run layout holds one run, which is undone whatever `from` says. The file's folder is
// opened once and held throughout, as by rollback_run; it must be the folder `from` was recorded in.
CoreResult<std::vector<RollbackOutcome>> rollback_file(const std::filesystem::path& file,
                                                       const std::optional<RecordedRun>& from = std::nullopt,
                                                       const UndoScope& scope = {});

// For tests: called, when set, right after an undo has moved a copy to its hidden name and before it
// deletes it there, the moment a kill leaves the copy set aside.
namespace undo_hooks {
extern void (*after_set_aside)();
}

}  // namespace ovik
