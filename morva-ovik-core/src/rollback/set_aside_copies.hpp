#pragma once

// Finishing the deletes that an undo began and did not end. To delete a copy, an undo first moves it
// to a hidden name of its own (set_aside_names.hpp) and deletes it there; killed in between, it
// leaves the copy under that name for good, its entry still Done and its new name gone, so the next
// undo would only say that the file does not exist. Every undo and every run of a folder first
// looks for such files in the folder (the program's copies lie right in their run's folder) and
// finishes what was started:
// - a file that is still a true copy of the original of the Done copy entry it was set aside for
//   (the entry's new name is free, in this folder, and the hidden name carries it or the bytes say
//   which) is deleted, and the entry becomes RolledBack, with an outcome without error, only when it
//   is the copy this program made: a record of the program's own run vouches for the entry, and the
//   entry was noted as spent before the delete (entry_trust.hpp). A history that names a clip of the
//   user's as a copy (a move entry that puts it under the hidden name, then a copy entry naming a
//   duplicate, or a link to one, as its original) gets no clip deleted that way, whoever owns what;
// - else a file whose hidden name carries its old name gets that name back where it is free, and
//   the entry stays Done for the undo to judge again;
// - else it is left, with an outcome whose error says where it is and what to do.
// Only regular files of one link that this user owns are touched. The caller holds the folder's
// history lock and the history loaded from the same held folder.

#include <cstddef>
#include <functional>
#include <vector>

#include "posix/descriptors.hpp"
#include "rollback/entry_trust.hpp"
#include "rollback/file_compare.hpp"
#include "posix/folder_walk.hpp"
#include "rollback/records.hpp"
#include "rollback/undo.hpp"

namespace ovik {

// What proves a set-aside file to be the program's own copy: the records of its own runs, and the
// original of an entry they vouch for, opened where the undo may reach it and never through a link
// (closed when it cannot be). Without it (a run finishing an undo's deletes) nothing is deleted:
// each file gets its name back.
struct CopyProof {
    EntryTrust& trust;
    std::function<OwnedFd(std::size_t run, const RollbackEntry& entry)> open_original;
};

// `runs` is the folder's history.
std::vector<RollbackOutcome> finish_set_aside_copies(const OpenedFolder& folder, std::vector<RollbackRecord>& runs,
                                                     ContentComparer& compare, CopyProof* proof = nullptr);

}  // namespace ovik
