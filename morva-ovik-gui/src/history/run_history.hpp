#pragma once

#include <filesystem>
#include <vector>

#include "state/history_records.hpp"

namespace ovik {

// Every run recorded in the folders' rollback histories, newest first (by created_utc, byte order,
// stable). A folder whose history cannot be read adds nothing. Writes nothing.
std::vector<HistoryEntry> collect_run_history(const std::vector<std::filesystem::path>& folders);

}  // namespace ovik
