#pragma once

// Marking, counting and checking the entries of one recorded run.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "posix/folder_walk.hpp"
#include "rollback/records.hpp"

namespace ovik {

// Marks the first entry with these paths (compared as paths): Done without an error text, Failed
// with one. An entry that is not in the record changes nothing.
void mark_entry(RollbackRecord& record, const std::filesystem::path& before, const std::filesystem::path& after,
                const std::optional<std::string>& error);

std::size_t count_entries(const RollbackRecord& record, RollbackStatus status);

// The problems found on disk for a finished run, in entry order. An entry whose new path is its
// original path is only checked for being there. A path written below `run_folder`, when given, is
// looked at through that held folder (folder_walk.hpp), as the run reached it.
std::vector<std::string> verify_run(const RollbackRecord& record, const OpenedFolder* run_folder = nullptr);

}  // namespace ovik
