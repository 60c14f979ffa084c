#pragma once

// Which entries of a history the program vouches for: those of a run it recorded itself
// (known_runs.hpp) that an undo of it has not brought back yet. An undo asks it before it acts where
// only the program's own runs may act, or deletes a copy on the program's own word.
//
// A record's word is spent before it is used, never after: the undo first notes in the project
// memory every entry it is about to act on by a record's word (note), and acts by that word only on
// entries so noted (may_act). A note that cannot be written (a read-only or full disk, another
// instance holding the memory's write lock) leaves the record's word unused in this undo: noting
// after the act would leave a record that still vouches for entries an undo brought back, and a
// neighbour who sets them back to Done and puts files of its own at their new names would then have
// those moved into the user's folders (undo_trust_test).
//
// The card holds the run it just made in hand, whatever the memory did with its record, and hands it
// over once. Where the memory holds that run's record, the record is noted as usual; where it holds
// none (it could not record the run, or was deleted or made anew since), no copy of the record is
// left to replay, and the run in hand is acted on without a note; where the memory cannot be read,
// whether it holds one is not known, and the run in hand is not relied on either, unless the caller
// knows the memory never kept it. Either way the run is the card's own, so the folders it held need
// no identity to prove them (known_runs.hpp: proves_its_folders), as on a file system without birth
// times.
//
// One record vouches for one run of the history: a history that holds a copy of a recorded run (same
// time, same pairs) gets the record for the run nearest the position it was recorded at, never for
// both.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "posix/folder_walk.hpp"
#include "rollback/known_runs.hpp"
#include "rollback/records.hpp"

namespace ovik {

class EntryTrust {
public:
    // `runs` is the history the undo works on; run and entry are positions in it. `held` are the
    // runs the caller holds in hand (the card's own), used where the memory has no record of them.
    // `held_may_be_recorded`: false where the memory is known never to have kept them.
    EntryTrust(const FolderIdentity& history_folder, const std::vector<RollbackRecord>& runs,
               std::vector<KnownRun> held, bool held_may_be_recorded, KnownRunsReader recorded_in,
               KnownRunSpender spend);

    // Reads the records of the runs from `from` to the last at once (one look into the memory).
    void learn_from(std::size_t from);
    // The record of the run, read once; nothing for a run the program did not record, or whose
    // record could not be noted.
    const KnownRun* record_of(std::size_t run);
    // Whether the run's record vouches for the entry (it was not brought back by an earlier undo).
    bool vouches_for(std::size_t run, std::size_t entry);
    // The run's record where it lets the undo into the folders it names (it can prove them, or it is
    // the run the caller holds in hand); nothing otherwise.
    const KnownRun* folders_record(std::size_t run);
    // Whether the undo may act on the entry by its record's word: it vouches for it, and this undo
    // noted it as spent.
    bool may_act(std::size_t run, std::size_t entry) const;

    // Notes as spent the entries of the runs from `from` to the last that the records vouch for and
    // that an undo attempts (Done, and Planned ones a stopped run left), in one write. False when the
    // note could not be written: those records then vouch for nothing in this undo (unwritten()).
    bool note_runs_from(std::size_t from);
    // The same for one entry (a copy an earlier undo set aside, found before the runs are undone).
    bool note_entry(std::size_t run, std::size_t entry);
    // Why records were set aside: a note that could not be written, or a memory that could not be
    // read while the caller held a run of its in hand; nothing when every record could be used.
    const std::optional<std::string>& unwritten() const { return unwritten_; }
    // Whether that was because the memory could not be read (and so not because it could not be
    // written).
    bool unread() const { return unread_; }

private:
    struct Found {
        KnownRun record;
        bool held = false;        // the caller's own, which the memory has no record of: no note needed
        bool own = false;         // the run the caller holds in hand, from the memory or from its hand
        std::vector<bool> noted;  // entries this undo noted as spent
    };
    // Reads the records of the runs from `first` to before `last` not looked up yet, at once.
    void learn(std::size_t first, std::size_t last);
    Found* lookup(std::size_t run);
    // Writes the notes of `entries` (run, positions); on failure the records of those runs are
    // set aside for the rest of the undo.
    bool note(const std::vector<std::pair<std::size_t, std::vector<std::size_t>>>& entries);

    FolderIdentity folder_;
    const std::vector<RollbackRecord>& runs_;
    std::vector<KnownRun> held_;
    bool held_may_be_recorded_ = true;
    KnownRunsReader recorded_in_;
    KnownRunSpender spend_;
    // Per run of `runs_`: not looked up yet, or what was found (nothing for a run not recorded).
    std::vector<std::optional<std::optional<Found>>> records_;
    std::optional<std::string> unwritten_;
    bool unread_ = false;
};

}  // namespace ovik
