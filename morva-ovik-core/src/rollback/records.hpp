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

// A path as a history holds it: its text alone, made into a std::filesystem::path where one is
// needed. A std::filesystem::path keeps each of its components apart besides its text, which made a
// history cost about 1.3 KB per file in memory (history_read_bench): a folder's 250,000 files of 25
// runs could not be read back.
class StoredPath {
public:
    StoredPath() = default;
    StoredPath(const std::filesystem::path& path) : text_(path.native()) {}
    StoredPath(std::string text) : text_(std::move(text)) {}
    StoredPath(const char* text) : text_(text) {}

    const std::string& native() const { return text_; }
    const char* c_str() const { return text_.c_str(); }
    std::filesystem::path path() const { return text_; }

    // Exact text; same_path (pipeline/path_text.hpp) compares the way a run compares paths.
    friend bool operator==(const StoredPath&, const StoredPath&) = default;

private:
    std::string text_;
};

// One file of a run.
struct RollbackEntry {
    StoredPath original_path;  // before the run: the source of the copy or move
    StoredPath new_path;       // after the run: the target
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
