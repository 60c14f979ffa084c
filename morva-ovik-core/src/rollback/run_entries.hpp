#pragma once

// Marking, counting and checking the entries of one recorded run.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "posix/folder_places.hpp"
#include "rollback/records.hpp"

namespace ovik {

// Marks the first entry with these paths (compared as paths): Done without an error text, Failed
// with one. An entry that is not in the record changes nothing.
void mark_entry(RollbackRecord& record, const std::filesystem::path& before, const std::filesystem::path& after,
                const std::optional<std::string>& error);

std::size_t count_entries(const RollbackRecord& record, RollbackStatus status);

// The problems found on disk for a finished run, in entry order. An entry whose new path is its
// original path is only checked for being there. With `places`, each path is looked at through the
// folders the run held (folder_places.hpp), as the run reached it; without, by its path.
std::vector<std::string> verify_run(const RollbackRecord& record, FolderPlaces* places = nullptr);

}  // namespace ovik
