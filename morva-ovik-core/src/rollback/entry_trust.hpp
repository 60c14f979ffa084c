#pragma once

// Which entries of a history the program vouches for: those of a run it recorded itself
// (known_runs.hpp) that an undo of it has not brought back yet. An undo asks it before it acts where
// only the program's own runs may act, or deletes a copy on the program's own word, and tells it
// each entry it brought back, so that the record vouches for that entry no more.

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
    // `runs` is the history the undo works on; run and entry are positions in it.
    EntryTrust(const FolderIdentity& history_folder, const std::vector<RollbackRecord>& runs,
               std::vector<KnownRun> held, KnownRunsReader recorded_in);

    // Reads the records of the runs from `from` to the last at once (one look into the memory).
    void learn_from(std::size_t from);
    // The record of the run, read once; nothing for a run the program did not record.
    const KnownRun* record_of(std::size_t run);
    bool vouches_for(std::size_t run, std::size_t entry);
    // The entry was brought back: its record vouches for it no more, once spend() has told the memory.
    void brought_back(std::size_t run, std::size_t entry);
    void spend(const KnownRunSpender& spender);

private:
    // Reads the records of the runs from `first` to before `last` not looked up yet, at once.
    void learn(std::size_t first, std::size_t last);
    KnownRun* lookup(std::size_t run);

    FolderIdentity folder_;
    const std::vector<RollbackRecord>& runs_;
    std::vector<KnownRun> held_;
    KnownRunsReader recorded_in_;
    // Per run of `runs_`: not looked up yet, or what was found (nothing for a run not recorded).
    std::vector<std::optional<std::optional<KnownRun>>> records_;
    std::vector<std::pair<std::size_t, std::vector<std::size_t>>> spent_;  // run, entries brought back
};

}  // namespace ovik
