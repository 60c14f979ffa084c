#pragma once

// Undoing recorded runs: a copied file is deleted again, a moved file is moved back.
//
// A history file can come from anywhere (a dropped folder, another machine, a neighbour on a shared
// disk), so its paths are trusted for nothing. An entry is undone only when both of its paths are
// absolute, end in ".mxf" and are no longer than the system allows a path to be. Beyond that, an
// undo acts only inside the history's own folder and below it, in the folders the user allowed for
// this undo (each that folder alone, not the folders below it), and, for an entry of a run this
// program made whose record still vouches for it (known_runs.hpp), in the folders that record names
// and below them. Each file's folder is found once, beneath one of those, one component at a time,
// without following a link or going up (folder_places.hpp); the rename or the delete then acts on
// that opened folder, so a folder swapped for a link meanwhile leads nowhere else (undo_race_test).
// A file left because its folder was not allowed says which folder (RollbackOutcome::outside); one
// whose folder is reached only through a link or "..", and a copy kept for want of proof that it is
// ours, say so too (RollbackOutcome::left), so that the message can count them.
// - A copy is deleted only when it lies in the history's own folder or below it, when it is a regular
//   file (never a link), when it is the copy this program made (an entry a record of its own run
//   still vouches for, noted as spent before the delete), and when it still holds exactly the
//   bytes of its original, which must exist, be another file and be reached without a link. A copy
//   of a run the program did not record is kept, whoever owns it or its original: a neighbour who
//   can read a clip of the user's can copy it, or link to a backup of it, and write a "copy" entry
//   naming the clip as the copy; equal bytes or owners prove nothing of who made which. The delete
//   takes the file that was compared: its name is first moved aside to a hidden
//   name of its own that carries its old one (set_aside_names.hpp), and only a file that is still
//   the one compared is deleted there; anything else is put back and reported (undo_race_test). A
//   copy left set aside by an undo that was killed is finished by the next undo or run of the
//   folder, by the same rule (set_aside_copies.hpp).
// - A move is put back only when both its new path and its original lie in those folders, and only to
//   a place where nothing is and that is no hidden name of the program's own: nothing is ever
//   replaced. The file or link found at the new path is renamed itself, never followed, as the run
//   renamed it.
// Any other entry fails with a text saying why, and nothing is touched. Before an entry of a run this
// program recorded is acted on by its record's word, the record notes it as spent: trust is spent
// once, and where the note cannot be written the record is not relied on (entry_trust.hpp).
//
// An entry marked done whose file is no longer at its new name but is at its original one is back:
// an earlier undo brought it back and then could not save the history (a full disk), or was killed
// before it could. It is marked RolledBack and told as back (LeftBecause::AlreadyBack), neither a
// failure nor to be undone again. An undo whose history cannot be saved still returns what it did,
// the save's failure among the outcomes (LeftBecause::HistoryNotSaved).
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

// Why an undo left a file where it is, when the reason is one the message sums up.
enum class LeftBecause {
    Nothing,         // an outcome like any other: restored, or failed with its text
    OutsideFolder,   // its folder is not one this undo may change (`outside` names it)
    FolderReplaced,  // its folder (`outside`) is no longer the one Ovik recorded or the dialog showed
    FolderMissing,   // its folder (`outside`) does not exist, so no one can allow it
    ThroughLink,     // its folder is reached only through a link or ".."
    CopyNotProven,   // a copy of a run this program did not record
    CopyRecordSpent, // a copy of a run this program recorded, whose record an earlier undo used
    AlreadyBack,     // no failure: nothing at its new name and a file at its original one
    RunFileKept,     // no file's outcome: an older per-run history file that could not be removed
    RecordsUnused,   // no file's outcome: the records of the program's own runs could not be noted as
                     // spent (or, for the run the caller holds in hand, read), so none was relied on
    HistoryNotSaved, // no file's outcome: the history could not be saved after the files were undone
};

// The result of undoing one file: the entry after the attempt, and the failure text when it failed.
struct RollbackOutcome {
    RollbackEntry entry;
    std::optional<std::string> error;
    // When it failed because the file would come out of, or go back into, a folder this undo was
    // not allowed to change (or that was replaced, or does not exist): that folder. Allowing it
    // (UndoScope) lets the next undo act there.
    std::optional<std::filesystem::path> outside;
    LeftBecause left = LeftBecause::Nothing;

    bool operator==(const RollbackOutcome&) const = default;
};

// One run of a history file as the process job that recorded it knows it. Runs are never removed
// from a history, but merging older per-run files puts runs before it, so the position is a hint and
// the run is recognised by what identifies it: its time and the digest of its pairs (run_digest).
struct RecordedRun {
    std::size_t index = 0;  // its position among the file's runs when it was recorded
    std::string created_utc;
    TextChoice<RunOperation> operation = no_choice<RunOperation>();
    std::size_t entries = 0;
    std::optional<FolderIdentity> folder;  // the run folder the run held, which its undo must hold too
    std::string digest;                    // run_digest of its pairs

    bool operator==(const RecordedRun&) const = default;
};

// Where an undo may act besides the history's own folder and what lies below it.
struct UndoScope {
    // Runs this program made, as it recorded them (known_runs.hpp): an entry of a run of the history
    // that is one of them, and that its record still vouches for, may also be undone in the folders
    // it recorded. Those the caller holds in hand (the card's own run, handed over once: used where
    // the memory has no record of it, entry_trust.hpp), and those `recorded_in` reads for the folder
    // the undo holds; `spend` notes, before the undo acts, the entries it is bringing back.
    std::vector<KnownRun> known;
    // Whether the memory may hold records of the runs in `known`: false where the caller knows the
    // memory could not keep them when they were made, so that one that cannot be read now takes
    // nothing from them (no record of them exists to replay).
    bool known_may_be_recorded = true;
    KnownRunsReader recorded_in;
    KnownRunSpender spend;
    // Folders the user allowed for this undo, each that folder alone and only while it is the folder
    // the identity names (as the rollback dialog read it), for every run of it.
    std::vector<NamedFolder> allowed;
};

// What the rollback dialog showed of a folder's history and the user chose: the digest of the
// history's text as the dialog read it (load_history) and the run to go back to, by its position and
// what identifies it. An undo of it acts only on that same text and that same run.
struct ChosenRuns {
    std::string history_digest;
    RunKey from;
    std::size_t position = 0;

    bool operator==(const ChosenRuns&) const = default;
};

// The undo of a dialog's choice: nothing was undone when the history was no longer the text the
// dialog read (the dialog is then shown again from the new one), or when the records of the
// program's own runs, which the dialog relied on, could not be noted as spent (it is then shown
// again without them, asking for every folder outside the history's own).
struct ChosenUndo {
    bool history_changed = false;
    std::optional<std::string> records_unused;  // why the records could not be noted
    std::vector<RollbackOutcome> outcomes;
};

// Undoes the runs from position `from` to the last, newest run first and each run's entries last
// first; Done entries, and Planned entries that a stopped run left behind, are attempted.
// `history_folder` is the folder of the history file the runs were read from, held by the caller.
// Never fails as a whole: every attempt gives one outcome.
std::vector<RollbackOutcome> undo_runs(std::vector<RollbackRecord>& runs, std::size_t from,
                                       const OpenedFolder& history_folder, const UndoScope& scope = {});

// Loads the folder's history, finishes the copies an earlier undo set aside (set_aside_copies.hpp),
// undoes its runs from position `from` on and saves it (in every case): all of it in the one folder
// held, which the path form opens once. A per-run file the save could not remove gives an outcome
// of its own (LeftBecause::RunFileKept) saying whose it is and what to do.
CoreResult<std::vector<RollbackOutcome>> rollback_run(const OpenedFolder& folder, std::size_t from,
                                                      const UndoScope& scope = {});
CoreResult<std::vector<RollbackOutcome>> rollback_run(const NamedFolder& folder, std::size_t from,
                                                      const UndoScope& scope = {});
// The same for what the rollback dialog showed: when the folder's rollback files no longer hold the
// text the dialog read, or the chosen run at its position, nothing is undone or written; nor when
// the records it relied on cannot be noted as spent (ChosenUndo::records_unused).
CoreResult<ChosenUndo> rollback_chosen(const NamedFolder& folder, const ChosenRuns& chosen, const UndoScope& scope);

// Undoes runs of one rollback file and writes it back in the form it was read. Touches no other
// rollback file. A whole history is undone from `from` (that run and every later one; without it,
// every run), found by its time and digest; a run that is no longer in the file fails with Io and
// nothing is undone. A file of the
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
