#include "rollback/history_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <fmt/format.h>

#include "pipeline/path_text.hpp"
#include "posix/system_errors.hpp"
#include "rollback/history_io.hpp"
#include "rollback/history_json.hpp"
#include "rollback/history_lock.hpp"
#include "rollback/utc_time.hpp"

namespace ovik {

bool is_rollback_file_name(std::string_view name) {
    if (name == history_file_name) return true;
    return name.size() >= 14 && name.starts_with("rollback-") && name.ends_with(".ovik");
}

CoreResult<std::vector<std::string>> list_rollback_files(const OpenedFolder& folder) {
    std::vector<std::string> names;
    const int error = list_folder(folder.fd.get(), [&](const char* name) {
        if (is_rollback_file_name(lossy_utf8(name))) names.emplace_back(name);
    });
    if (error != 0) return std::unexpected(errno_error(error));
    std::sort(names.begin(), names.end());
    return names;
}

CoreResult<std::vector<std::filesystem::path>> list_rollback_files(const std::filesystem::path& folder) {
    auto held = hold_folder(folder);
    if (!held) return std::unexpected(held.error());
    auto names = list_rollback_files(*held);
    if (!names) return std::unexpected(names.error());
    std::vector<std::filesystem::path> files;
    files.reserve(names->size());
    for (const std::string& name : *names) files.push_back(folder / name);
    return files;
}

CoreResult<RollbackHistory> load_history(const OpenedFolder& folder) {
    auto files = list_rollback_files(folder);
    if (!files) return std::unexpected(files.error());
    if (files->size() > max_history_files) {
        return std::unexpected(CoreError::io(fmt::format("{} holds {} rollback files, more than the {} a history may have",
                                                         display_path(folder.path), files->size(), max_history_files)));
    }
    // One budget for the whole folder: many files are read no further than one large one.
    std::size_t budget = max_history_bytes;
    HistoryReadBudget records;
    RollbackHistory history;
    for (const std::string& name : *files) {
        const std::filesystem::path file = folder.path / name;
        struct stat info {};
        if (::fstatat(folder.fd.get(), name.c_str(), &info, 0) == 0 && S_ISREG(info.st_mode) &&
            static_cast<std::uintmax_t>(info.st_size) > budget && budget < max_history_bytes) {
            return std::unexpected(CoreError::io(fmt::format("the rollback files of {} hold more than {} MiB together",
                                                             display_path(folder.path), max_history_bytes >> 20)));
        }
        auto text = HistoryFileText::open_at(folder.fd.get(), name, file, budget);
        if (!text) return std::unexpected(text.error());
        CoreResult<void> read;
        if (name == history_file_name) {
            auto whole = history_from_json(*text, records);
            if (whole && history.runs.empty()) {
                history.runs = std::move(whole->runs);
            } else if (whole) {
                for (RollbackRecord& run : whole->runs) history.runs.push_back(std::move(run));
            } else {
                read = std::unexpected(whole.error());
            }
        } else {
            auto run = record_from_json(*text, records);
            if (run) history.runs.push_back(std::move(*run));
            else read = std::unexpected(run.error());
        }
        // A file that could not be read whole stopped the reader early: that is its fault.
        if (text->failure()) return std::unexpected(*text->failure());
        if (!read) return std::unexpected(not_a_history(file, read.error()));
        budget -= text->bytes_read();
    }
    return history;
}

CoreResult<RollbackHistory> load_history(const std::filesystem::path& folder) {
    auto held = hold_folder(folder);
    if (!held) return std::unexpected(held.error());
    return load_history(*held);
}

namespace {

CoreResult<std::filesystem::path> save_history_text(const OpenedFolder& folder, const std::string& text) {
    auto lock = lock_history(folder);
    if (!lock) return std::unexpected(lock.error());
    if (auto written = write_history_text(folder.fd.get(), history_file_name, text); !written) {
        return std::unexpected(written.error());
    }
    auto files = list_rollback_files(folder);
    if (!files) return std::unexpected(files.error());
    for (const std::string& name : *files) {
        // unlinkat without AT_REMOVEDIR: a folder that happens to carry a rollback file's name stays.
        if (name != history_file_name) ::unlinkat(folder.fd.get(), name.c_str(), 0);
    }
    return folder.path / history_file_name;
}

// Whether the history with a new run leaves room for what marking it and undoing it later may add.
CoreResult<void> admit_run(const std::filesystem::path& folder, const RollbackHistory& history, std::size_t text_size) {
    constexpr std::size_t text_room = max_history_bytes / 8 * 7;
    constexpr std::size_t record_room = max_history_record_bytes / 8 * 7;
    if (text_size <= text_room && history_read_cost(history) <= record_room) return {};
    std::size_t files = 0;
    for (const RollbackRecord& run : history.runs) files += run.entries.size();
    return std::unexpected(CoreError::io(fmt::format(
        "the rollback history of {} is full: with this run of {} files it would hold {} files' renames, more than it "
        "can keep. Process into another folder, or first move its rollback.ovik out of the folder (the runs it "
        "holds can then no longer be undone)",
        display_path(folder), history.runs.back().entries.size(), files)));
}

}  // namespace

CoreResult<std::filesystem::path> save_history(const OpenedFolder& folder, const RollbackHistory& history) {
    auto text = readable_history_text(history);
    if (!text) return std::unexpected(text.error());
    return save_history_text(folder, *text);
}

CoreResult<std::filesystem::path> save_history(const std::filesystem::path& folder, const RollbackHistory& history) {
    auto held = hold_folder(folder);
    if (!held) return std::unexpected(held.error());
    return save_history(*held, history);
}

CoreResult<std::filesystem::path> record_run(const OpenedFolder& folder, RollbackHistory& history,
                                             const std::vector<PathPair>& files, RunOperation operation) {
    auto lock = lock_history(folder);
    if (!lock) return std::unexpected(lock.error());
    RollbackRecord run{utc_now_text(), operation, {}};
    run.entries.reserve(files.size());
    for (const auto& [before, after] : files) {
        run.entries.push_back(RollbackEntry{before, after, RollbackStatus::Planned, std::nullopt});
    }
    history.runs.push_back(std::move(run));
    // Refused here, before any file is touched: a history that grew past what the reader takes would
    // leave every run of the folder beyond undoing.
    auto text = history_to_json(history);
    auto refuse = [&](CoreError error) -> CoreResult<std::filesystem::path> {
        history.runs.pop_back();
        return std::unexpected(std::move(error));
    };
    if (!text) return refuse(text.error());
    if (auto admitted = admit_run(folder.path, history, text->size()); !admitted) return refuse(admitted.error());
    auto saved = save_history_text(folder, *text);
    if (!saved) return refuse(saved.error());
    return saved;
}

CoreResult<std::filesystem::path> record_run(const std::filesystem::path& folder, const std::vector<PathPair>& files,
                                             RunOperation operation) {
    auto held = hold_folder(folder);
    if (!held) return std::unexpected(held.error());
    auto lock = lock_history(*held);
    if (!lock) return std::unexpected(lock.error());
    auto history = load_history(*held);
    if (!history) return std::unexpected(history.error());
    return record_run(*held, *history, files, operation);
}

}  // namespace ovik
