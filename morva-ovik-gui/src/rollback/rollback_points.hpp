#pragma once

// A folder's rename history as the rollback dialog offers it.

#include <filesystem>
#include <optional>
#include <vector>

#include "state/dialog_records.hpp"

namespace ovik {

// One point per recorded run, the first chosen; none when the folder holds no recorded run or cannot
// be listed. A folder whose rollback files cannot be read comes with the reason, no point and
// nothing chosen.
std::optional<RollbackFolder> rollback_points_of_folder(const std::filesystem::path& folder);

// The folders that have rename history, or a history that cannot be read, in the given order.
std::vector<RollbackFolder> collect_rollback_folders(const std::vector<std::filesystem::path>& folders);

}  // namespace ovik
