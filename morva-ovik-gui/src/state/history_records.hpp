#pragma once

// The run history of a project as the Processed column lists it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pipeline/run_operation.hpp"

namespace ovik {

struct HistoryEntry {
    std::filesystem::path folder;
    std::string created_utc;
    TextChoice<RunOperation> operation = no_choice<RunOperation>();  // as the history file gives it
    std::string outcome;  // "Done", "Failed" or "RolledBack"
    std::uint64_t entry_count = 0;
    std::uint64_t done_count = 0;
    std::uint64_t failed_count = 0;
    bool operator==(const HistoryEntry&) const = default;
};

struct ProjectHistory {
    std::string project;
    std::vector<HistoryEntry> entries;  // newest first
    bool operator==(const ProjectHistory&) const = default;
};

}  // namespace ovik
