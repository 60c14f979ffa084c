#pragma once

// A folder's rollback history on disk: "rollback.ovik", and the older per-run files
// "rollback-*.ovik" that are merged into it on load and removed on the next save.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core_error.hpp"
#include "rollback/records.hpp"

namespace ovik {

inline constexpr const char* history_file_name = "rollback.ovik";

// True for "rollback.ovik" and for names that begin with "rollback-" and end with ".ovik" (case
// counts).
bool is_rollback_file_name(std::string_view name);

// The folder's rollback files (folders named so included), sorted by name; Io when the folder or one
// of its entries cannot be read.
CoreResult<std::vector<std::filesystem::path>> list_rollback_files(const std::filesystem::path& folder);

// A folder with more rollback files than this is refused: the older layout wrote one per run.
inline constexpr std::size_t max_history_files = 1000;

// Every run of the folder: the per-run files' runs in name order, then those of "rollback.ovik".
// Io when a file cannot be read or is not UTF-8, when the folder holds more than max_history_files
// rollback files or when they hold more than max_history_bytes together (history_io.hpp); Json when
// one is not a valid history or run.
CoreResult<RollbackHistory> load_history(const std::filesystem::path& folder);

// Writes the whole history to the folder's "rollback.ovik" (atomically) and then removes the other
// rollback files; returns the written file's path. What is written is always read back: error texts
// that would push it past the reader's bounds are cut short (readable_history_text).
CoreResult<std::filesystem::path> save_history(const std::filesystem::path& folder, const RollbackHistory& history);

// Appends a run of the given (path before, path after) pairs, every entry Planned, timed now in UTC,
// and saves; returns the saved file's path. A run is refused (Io, saying what to do) when the history
// with it would take more than seven eighths of the reader's bounds: the rest is room for what
// marking it and undoing runs later add, so no run of the folder ever becomes impossible to undo.
using PathPair = std::pair<std::filesystem::path, std::filesystem::path>;
CoreResult<std::filesystem::path> record_run(const std::filesystem::path& folder, const std::vector<PathPair>& files,
                                             RunOperation operation);

}  // namespace ovik
