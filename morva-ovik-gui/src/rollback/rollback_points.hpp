#pragma once

// A folder's rename history as the rollback dialog offers it.

#include <filesystem>
#include <optional>
#include <vector>

#include "rollback/known_runs.hpp"
#include "state/dialog_records.hpp"

namespace ovik {

// One point per recorded run, the first chosen; none when the folder holds no recorded run or cannot
// be listed. A folder whose rollback files cannot be read comes with the reason, no point and
// nothing chosen. `known` reads the runs this program recorded in the folder: the points of the
// others list the folders outside it that their undo would change.
std::optional<RollbackFolder> rollback_points_of_folder(const std::filesystem::path& folder,
                                                        const KnownRunsReader& known = {});

// The folders that have rename history, or a history that cannot be read, in the given order.
std::vector<RollbackFolder> collect_rollback_folders(const std::vector<std::filesystem::path>& folders,
                                                     const KnownRunsReader& known = {});

// The outside folders of the runs the folder's choice would undo (the chosen point and every later
// one), each once with the files of all those runs, sorted by path; none when nothing is chosen.
std::vector<OutsideFolder> outside_folders_of(const RollbackFolder& folder);

// The folders of `outside_folders_of` that the user allowed, as the undo is to hold them.
std::vector<NamedFolder> allowed_folders_of(const RollbackFolder& folder);

}  // namespace ovik
