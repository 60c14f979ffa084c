#pragma once

// Finishing the deletes that an undo began and did not end. To delete a copy, an undo first moves it
// to a hidden name of its own (set_aside_names.hpp) and deletes it there; killed in between, it
// leaves the copy under that name for good, its entry still Done and its new name gone, so the next
// undo would only say that the file does not exist. Every undo and every run of a folder first
// looks for such files in the folder (the program's copies lie right in their run's folder) and
// finishes what was started:
// - a file that is still a true copy of the original of the Done copy entry it was set aside for
//   (the entry's new name is free, in this folder, and the hidden name carries it or the bytes say
//   which) is deleted, and the entry becomes RolledBack, with an outcome without error, when it is
//   the copy this program made: `trust` vouches for the entry (a run the program recorded), or the
//   original belongs to the file's own owner. A history that names a clip of the user's as a copy
//   (a move entry that puts it under the hidden name, then a copy entry naming a duplicate of
//   someone else's as its original) gets no clip deleted that way;
// - else a file whose hidden name carries its old name gets that name back where it is free, and
//   the entry stays Done for the undo to judge again;
// - else it is left, with an outcome whose error says where it is and what to do.
// Only regular files of one link that this user owns are touched. The caller holds the folder's
// history lock and the history loaded from the same held folder.

#include <vector>

#include "rollback/entry_trust.hpp"
#include "rollback/file_compare.hpp"
#include "posix/folder_walk.hpp"
#include "rollback/records.hpp"
#include "rollback/undo.hpp"

namespace ovik {

std::vector<RollbackOutcome> finish_set_aside_copies(const OpenedFolder& folder, RollbackHistory& history,
                                                     ContentComparer& compare, EntryTrust* trust = nullptr);

}  // namespace ovik
