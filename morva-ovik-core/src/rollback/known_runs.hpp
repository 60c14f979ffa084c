#pragma once

// The program's own runs, known without trusting a history file. A history found in a folder may
// come from anywhere, so an undo acts only in the history's own folder, unless the run it undoes is
// one this program made: when a run starts, before its first file moves, the program keeps what it
// knows of it in its own data (the project memory): the run folder, which run it is, the folders it
// held besides (the job's folders, each with the identity it had when the job added it), and a
// digest of its planned pairs. A run of a history that matches such a record (same folder, same
// time, same pairs) may be undone in those folders too, and below them. A history that copies every
// visible field of a run but holds other pairs gets no trust.
//
// Trust is spent once: the record keeps which of the run's entries an undo of this program brought
// back, noted before the undo acts on them, and vouches for those no more. A history that sets them back to Done (to have the program
// move files of someone else's into the folders it trusts) is then treated like a history from
// elsewhere for them.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core_error.hpp"
#include "posix/folder_walk.hpp"
#include "rollback/records.hpp"

namespace ovik {

// What identifies a run of a history: its time and the digest of its pairs (run_digest).
struct RunKey {
    std::string created_utc;
    std::string digest;

    bool operator==(const RunKey&) const = default;
};

struct KnownRun {
    FolderIdentity run_folder;              // the folder whose history holds the run
    std::filesystem::path run_folder_path;  // as the run named it, for people reading the memory
    std::size_t index = 0;                  // its place among the history's runs when it was recorded
    std::string created_utc;
    std::string digest;  // run_digest of its planned pairs
    // The folders the run held besides the run folder (the folders of the job whose files it renamed),
    // each with the identity the run held: its files came from, or were renamed in, these folders
    // and the folders below them.
    std::vector<NamedFolder> folders;
    // Entry by entry (by position in the run), whether an undo of this program has brought it back:
    // the record vouches for those no more. Shorter than the run where the rest were not.
    std::vector<bool> undone;

    bool operator==(const KnownRun&) const = default;

    RunKey key() const { return RunKey{created_utc, digest}; }
    // Whether the record still vouches for the run's entry at that position.
    bool vouches_for(std::size_t entry) const { return entry >= undone.size() || !undone[entry]; }
};

// A digest of what the run planned: its operation and every entry's two paths, in order (BLAKE2b,
// 256 bits, as 64 lower-case hexadecimal digits). Statuses and error texts do not count: the run
// is the same run however far it got.
std::string run_digest(const RollbackRecord& run);
RunKey run_key(const RollbackRecord& run);

// What the program keeps of the run just recorded at position `index` of the held run folder's
// history; `held` are the folders the run holds besides the run folder, with the identities it holds.
KnownRun known_run_of(const OpenedFolder& run_folder, const RollbackRecord& run, std::size_t index,
                      std::vector<NamedFolder> held);

// Reads the records of the given runs of the given folder's history, from wherever the program keeps
// them (the project memory): each run by what identifies it, whatever else the folder has seen. A
// reader that cannot read says why: whether it holds a record is then not known, so none is relied
// on, not even one the caller holds in hand (entry_trust.hpp).
using KnownRunsReader = std::function<CoreResult<std::vector<KnownRun>>(const FolderIdentity& run_folder,
                                                                        const std::vector<RunKey>& runs)>;
// The entries of one run, by position, whose record an undo notes as spent.
struct SpentEntries {
    const KnownRun* run = nullptr;
    std::vector<std::size_t> entries;
};
// Notes in the records of the runs, all at once and before the undo acts on them, that an undo is
// bringing back their entries at these positions; an error when the note could not be written.
using KnownRunSpender = std::function<CoreResult<void>(const std::vector<SpentEntries>& spent)>;

// Whether the record can prove which folders it names outside the history's own: every identity it
// keeps (the run folder's and each held folder's) tells a folder made anew on the same inode apart,
// which takes a birth time. Where the file system keeps none, a neighbour who removes a folder and
// makes it anew gets the old identity back (the inode's generation is the owner's to set), history
// and all, so such a record never lets an undo into the folders it names, and the rollback dialog
// asks for them as for a run the program did not record. Within the history's own folder, where any
// undo may act, it still vouches; and the card's undo of the run it just made holds that run in hand
// (entry_trust.hpp), needing no identity to prove it.
bool proves_its_folders(const KnownRun& run);

// Whether the run with `key`, read from the history of `history_folder`, is the run `known` describes.
bool is_known_run(const KnownRun& known, const FolderIdentity& history_folder, const RunKey& key);

// The record of each of the runs read from the history of `history_folder` (given by their positions
// in it and their keys), or nothing. A record vouches for one run only, and a run has one record:
// where a history holds a copy of a recorded run (same time, same pairs), the record goes to the one
// nearest the position it was recorded at, the first of them where two are as near; two records of
// the same pairs and time (a run undone and made again within a second) go to a run each.
std::vector<const KnownRun*> records_of_runs(const FolderIdentity& history_folder, const std::vector<std::size_t>& positions,
                                             const std::vector<RunKey>& keys, const std::vector<KnownRun>& records);

}  // namespace ovik
