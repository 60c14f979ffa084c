#pragma once

// Undoing recorded runs: a copied file is deleted again, a moved file is moved back.
//
// A history file can come from anywhere (a dropped folder), so an entry is undone only when both of
// its paths end in ".mxf" and its new path is a regular file, not a link, lying directly in the
// history's folder or in the folder of its original path: the only places a run puts a file. A copy
// is deleted only while its original still exists. Nothing is ever replaced. Any other entry fails
// with a text saying why, and nothing is touched.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core_error.hpp"
#include "rollback/records.hpp"

namespace ovik {

// The result of undoing one file: the entry after the attempt, and the failure text when it failed.
struct RollbackOutcome {
    RollbackEntry entry;
    std::optional<std::string> error;

    bool operator==(const RollbackOutcome&) const = default;
};

// Undoes the runs from position `from` to the last, newest run first and each run's entries last
// first; only Done entries are attempted. `history_folder` is the folder of the history file the
// runs were read from. Never fails as a whole: every attempt gives one outcome.
std::vector<RollbackOutcome> undo_runs(std::vector<RollbackRecord>& runs, std::size_t from,
                                       const std::filesystem::path& history_folder);

// Loads the folder's history, undoes its runs from position `from` on and saves it (in every case).
CoreResult<std::vector<RollbackOutcome>> rollback_run(const std::filesystem::path& folder, std::size_t from);

// Undoes every run of one rollback file (a whole history, or one run of the older per-run layout)
// and writes it back in the form it was read. Touches no other rollback file.
CoreResult<std::vector<RollbackOutcome>> rollback_file(const std::filesystem::path& file);

}  // namespace ovik
