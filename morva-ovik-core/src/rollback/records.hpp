#pragma once

// The content of a folder's rollback history: its runs, each with its files and their statuses.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/run_operation.hpp"

namespace ovik {

enum class RollbackStatus { Planned, Done, Failed, RolledBack };

// The status as written in the history file: its name, letter for letter.
std::string_view status_name(RollbackStatus status);
std::optional<RollbackStatus> status_from_name(std::string_view name);

// One file of a run.
struct RollbackEntry {
    std::filesystem::path original_path;  // before the run: the source of the copy or move
    std::filesystem::path new_path;       // after the run: the target
    RollbackStatus status = RollbackStatus::Planned;
    std::optional<std::string> error;  // the failure text of the last attempt, if it failed

    bool operator==(const RollbackEntry&) const = default;
};

// One recorded run.
struct RollbackRecord {
    std::string created_utc;  // "%Y-%m-%dT%H:%M:%SZ"
    // As the file gives it: a stored run without one reads as the text "rename", and other text
    // is kept too; every run that is not a copy is undone as a move.
    TextChoice<RunOperation> operation = no_choice<RunOperation>();
    std::vector<RollbackEntry> entries;

    bool operator==(const RollbackRecord&) const = default;
};

// Every run recorded in one folder, oldest first.
struct RollbackHistory {
    std::vector<RollbackRecord> runs;

    bool operator==(const RollbackHistory&) const = default;
};

}  // namespace ovik
