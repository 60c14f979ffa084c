#include "rollback/undo.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "pipeline/file_transfer.hpp"
#include "pipeline/find_mxf_files.hpp"
#include "pipeline/path_text.hpp"
#include "rollback/history_files.hpp"
#include "rollback/history_io.hpp"
#include "rollback/history_json.hpp"
#include "rollback/history_lock.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;

std::string platform_message(int error) { return std::generic_category().message(error); }

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

fs::path folder_of(const fs::path& path) {
    fs::path folder = path.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// True when `path` lies directly in `folder` (the folders compared by identity, not by spelling).
bool lies_directly_in(const fs::path& path, const fs::path& folder) {
    struct stat parent {}, wanted {};
    return ::stat(folder_of(path).c_str(), &parent) == 0 && ::stat(folder.c_str(), &wanted) == 0 &&
           same_file(parent, wanted);
}

// Undoes one Done entry; returns the failure text, or nothing when the file is back.
std::optional<std::string> undo_entry(const RollbackEntry& entry, bool copy, const fs::path& history_folder) {
    const fs::path& original = entry.original_path;
    const fs::path& current = entry.new_path;
    for (const fs::path* path : {&original, &current}) {
        // The system would see the path only up to the NUL: "a.doc\0.mxf" names a.doc, which none of
        // the checks below looks at.
        if (path->native().find('\0') != std::string::npos) {
            return fmt::format("refusing to undo {}: the path holds a NUL character", display_path(*path));
        }
    }
    for (const fs::path* path : {&original, &current}) {
        // Runs record whole paths; a relative one would be resolved against whatever folder the
        // program happens to run in.
        if (!path->is_absolute()) {
            return fmt::format("refusing to undo {}: the path is not absolute", display_path(*path));
        }
    }
    for (const fs::path* path : {&original, &current}) {
        if (!has_mxf_extension(*path)) {
            return fmt::format("refusing to undo {}: not an MXF file name", display_path(*path));
        }
    }
    if (same_path(original, current)) return std::nullopt;  // the run left this file where it was

    struct stat now {};
    if (::lstat(current.c_str(), &now) != 0) return fmt::format("{} does not exist", display_path(current));
    if (!S_ISREG(now.st_mode)) {
        return fmt::format("refusing to undo {}: not a regular file", display_path(current));
    }
    if (!lies_directly_in(current, history_folder) && !lies_directly_in(current, folder_of(original))) {
        return fmt::format("refusing to undo {}: it is neither in the history's folder nor beside {}",
                           display_path(current), display_path(original));
    }

    struct stat before {};
    if (copy) {
        if (::stat(original.c_str(), &before) != 0 || !S_ISREG(before.st_mode)) {
            return fmt::format("original {} no longer exists; keeping {}, the only copy left", display_path(original),
                               display_path(current));
        }
        if (same_file(before, now)) {
            return fmt::format("refusing to undo {}: it is the same file as {}", display_path(current),
                               display_path(original));
        }
        if (::unlink(current.c_str()) != 0) return platform_message(errno);
        return std::nullopt;
    }
    if (::lstat(original.c_str(), &before) == 0) {
        return fmt::format("original {} already exists, refusing to overwrite", display_path(original));
    }
    if (const int error = move_no_replace(current, original); error != 0) return platform_message(error);
    return std::nullopt;
}

}  // namespace

std::vector<RollbackOutcome> undo_runs(std::vector<RollbackRecord>& runs, std::size_t from,
                                       const fs::path& history_folder) {
    std::vector<RollbackOutcome> outcomes;
    for (std::size_t r = runs.size(); r > from; --r) {
        RollbackRecord& run = runs[r - 1];
        const bool copy = run.operation == "copy";
        for (std::size_t e = run.entries.size(); e > 0; --e) {
            RollbackEntry& entry = run.entries[e - 1];
            if (entry.status != RollbackStatus::Done) continue;
            std::optional<std::string> failure = undo_entry(entry, copy, history_folder);
            if (failure) {
                entry.error = failure;
            } else {
                entry.status = RollbackStatus::RolledBack;
                entry.error.reset();
            }
            outcomes.push_back(RollbackOutcome{entry, std::move(failure)});
        }
    }
    return outcomes;
}

CoreResult<std::vector<RollbackOutcome>> rollback_run(const fs::path& folder, std::size_t from) {
    auto lock = lock_history(folder);
    if (!lock) return std::unexpected(lock.error());
    auto history = load_history(folder);
    if (!history) return std::unexpected(history.error());
    std::vector<RollbackOutcome> outcomes = undo_runs(history->runs, from, folder);
    if (auto saved = save_history(folder, *history); !saved) return std::unexpected(saved.error());
    return outcomes;
}

CoreResult<std::vector<RollbackOutcome>> rollback_file(const fs::path& file) {
    const fs::path folder = folder_of(file);
    auto lock = lock_history(folder);
    if (!lock) return std::unexpected(lock.error());
    auto text = read_history_text(file);
    if (!text) return std::unexpected(text.error());

    std::vector<RollbackOutcome> outcomes;
    CoreResult<std::string> written = std::string();
    if (auto history = history_from_json(*text)) {
        outcomes = undo_runs(history->runs, 0, folder);
        written = history_to_json(*history);
    } else {
        auto record = record_from_json(*text);
        if (!record) return std::unexpected(CoreError(JsonError{record.error()}));
        std::vector<RollbackRecord> runs{std::move(*record)};
        outcomes = undo_runs(runs, 0, folder);
        written = record_to_json(runs.front());
    }
    if (!written) return std::unexpected(written.error());
    if (auto saved = write_history_text(file, *written); !saved) return std::unexpected(saved.error());
    return outcomes;
}

}  // namespace ovik
