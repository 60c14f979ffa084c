#pragma once

// A folder's rename history as the rollback dialog offers it.

#include <filesystem>
#include <optional>
#include <vector>

#include "state/dialog_records.hpp"

namespace ovik {

// One point per recorded run, the first chosen; none when the folder's history cannot be read or
// holds no run.
std::optional<RollbackFolder> rollback_points_of_folder(const std::filesystem::path& folder);

// The folders that have rename history, in the given order.
std::vector<RollbackFolder> collect_rollback_folders(const std::vector<std::filesystem::path>& folders);

}  // namespace ovik
