#pragma once

// A folder's rollback history on disk: "rollback.ovik", and the older per-run files
// "rollback-*.ovik" that are merged into it on load and removed on the next save.
//
// Every operation works in a folder the caller holds open (OpenedFolder) and names each file
// relative to it; the forms that take a path open the folder once and do the same. One operation of
// a caller (an undo, a run) holds one OpenedFolder from its first step to its last: its lock, its
// reading and its saves then all reach the same folder, whatever its path names meanwhile.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core_error.hpp"
#include "posix/folder_walk.hpp"
#include "rollback/records.hpp"

namespace ovik {

inline constexpr const char* history_file_name = "rollback.ovik";

// True for "rollback.ovik" and for names that begin with "rollback-" and end with ".ovik" (case
// counts).
bool is_rollback_file_name(std::string_view name);

// The names of the folder's rollback files (folders named so included), sorted; Io when the folder
// cannot be read.
CoreResult<std::vector<std::string>> list_rollback_files(const OpenedFolder& folder);
// The same as paths in the folder.
CoreResult<std::vector<std::filesystem::path>> list_rollback_files(const std::filesystem::path& folder);

// A folder with more rollback files than this is refused: the older layout wrote one per run.
inline constexpr std::size_t max_history_files = 1000;

// Every run of the folder: the per-run files' runs in name order, then those of "rollback.ovik". A
// per-run file whose run "rollback.ovik" holds already (the same time and pairs: one a save could
// not remove) is not merged again. Io when a file cannot be read or is not UTF-8 (naming the file
// and what to do), when the folder holds more than max_history_files rollback files or when they
// hold more than max_history_bytes together (history_io.hpp); Json when one is not a valid history
// or run. With `text_digest`, also a digest of the files' names and texts as read (text_digest.hpp):
// the rollback dialog keeps it, and the undo it starts acts only on the same text.
CoreResult<RollbackHistory> load_history(const OpenedFolder& folder, std::string* text_digest = nullptr);
CoreResult<RollbackHistory> load_history(const std::filesystem::path& folder);

// Writes the whole history to the folder's "rollback.ovik" (atomically) and then removes the other
// rollback files; returns the written file's path. What is written is always read back: error texts
// that would push it past the reader's bounds are cut short (readable_history_text). A per-run file
// that cannot be removed stays, and `kept`, when given, receives a text naming it, its owner and
// what to do.
CoreResult<std::filesystem::path> save_history(const OpenedFolder& folder, const RollbackHistory& history,
                                               std::vector<std::string>* kept = nullptr);
CoreResult<std::filesystem::path> save_history(const std::filesystem::path& folder, const RollbackHistory& history);

// Appends a run of the given (path before, path after) pairs, every entry Planned, timed now in UTC,
// and saves; returns the saved file's path. A run is refused (Io, saying what to do) when the history
// with it would take more than seven eighths of the reader's bounds: the rest is room for what
// marking it and undoing runs later add, so no run of the folder ever becomes impossible to undo.
using PathPair = std::pair<std::filesystem::path, std::filesystem::path>;
CoreResult<std::filesystem::path> record_run(const std::filesystem::path& folder, const std::vector<PathPair>& files,
                                             RunOperation operation);
// The same on a history the caller has loaded from the held folder and keeps holding the lock of:
// the run is appended to `history`, which is saved.
CoreResult<std::filesystem::path> record_run(const OpenedFolder& folder, RollbackHistory& history,
                                             const std::vector<PathPair>& files, RunOperation operation,
                                             std::vector<std::string>* kept = nullptr);

}  // namespace ovik
