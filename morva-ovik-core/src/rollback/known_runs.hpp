#pragma once

// The program's own runs, known without trusting a history file. A history found in a folder may
// come from anywhere, so an undo acts only in the history's own folder, unless the run it undoes is
// one this program made: when a run starts, before its first file moves, the program keeps what it
// knows of it in its own data (the project memory): the run folder, which run it is, the folders
// its files come from and go to, and a digest of its planned pairs. A run of a history that matches
// such a record (same folder, same time, same pairs) may be undone in those folders too. A history
// that copies every visible field of a run but holds other pairs gets no trust.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "posix/folder_walk.hpp"
#include "rollback/records.hpp"

namespace ovik {

struct KnownRun {
    FolderIdentity run_folder;           // the folder whose history holds the run
    std::filesystem::path run_folder_path;  // as the run named it, for people reading the memory
    std::size_t index = 0;               // its place among the history's runs when it was recorded
    std::string created_utc;
    std::string digest;                  // run_digest of its planned pairs
    // The folders outside the run folder that its files come from or go to, each with the identity
    // it had when the run started.
    std::vector<NamedFolder> folders;

    bool operator==(const KnownRun&) const = default;
};

// A digest of what the run planned: its operation and every entry's two paths, in order (BLAKE2b,
// 256 bits, as 64 lower-case hexadecimal digits). Statuses and error texts do not count: the run
// is the same run however far it got.
std::string run_digest(const RollbackRecord& run);

// What the program keeps of the run just recorded at position `index` of the held run folder's
// history.
KnownRun known_run_of(const OpenedFolder& run_folder, const RollbackRecord& run, std::size_t index);

// Reads the runs the program recorded whose history is in the given folder, from wherever it keeps
// them (the project memory); a reader that cannot read gives none.
using KnownRunsReader = std::function<std::vector<KnownRun>(const FolderIdentity& run_folder)>;

// Whether `run`, read from the history of `history_folder`, is the run `known` describes.
bool is_known_run(const KnownRun& known, const FolderIdentity& history_folder, const RollbackRecord& run);

}  // namespace ovik
