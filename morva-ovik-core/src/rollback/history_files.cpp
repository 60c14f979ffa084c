#include "rollback/history_files.hpp"

#include <unistd.h>

#include <algorithm>

#include <fmt/format.h>

#include "pipeline/path_text.hpp"
#include "rollback/history_io.hpp"
#include "rollback/history_json.hpp"
#include "rollback/history_lock.hpp"
#include "rollback/utc_time.hpp"

namespace ovik {

bool is_rollback_file_name(std::string_view name) {
    if (name == history_file_name) return true;
    return name.size() >= 14 && name.starts_with("rollback-") && name.ends_with(".ovik");
}

CoreResult<std::vector<std::filesystem::path>> list_rollback_files(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error) return std::unexpected(CoreError(error));
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error) return std::unexpected(CoreError(error));
        const std::string name = lossy_utf8(it->path().filename().native());
        if (is_rollback_file_name(name)) files.push_back(it->path());
    }
    if (error) return std::unexpected(CoreError(error));
    std::stable_sort(files.begin(), files.end());
    return files;
}

CoreResult<RollbackHistory> load_history(const std::filesystem::path& folder) {
    auto files = list_rollback_files(folder);
    if (!files) return std::unexpected(files.error());
    if (files->size() > max_history_files) {
        return std::unexpected(CoreError::io(fmt::format("{} holds {} rollback files, more than the {} a history may have",
                                                         display_path(folder), files->size(), max_history_files)));
    }
    // One budget for the whole folder: many files are read no further than one large one.
    std::size_t budget = max_history_bytes;
    HistoryReadBudget records;
    RollbackHistory history;
    for (const std::filesystem::path& file : *files) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        if (!error && size > budget && budget < max_history_bytes) {
            return std::unexpected(CoreError::io(fmt::format("the rollback files of {} hold more than {} MiB together",
                                                             display_path(folder), max_history_bytes >> 20)));
        }
        auto text = HistoryFileText::open(file, budget);
        if (!text) return std::unexpected(text.error());
        CoreResult<void> read;
        if (file.filename() == history_file_name) {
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
        if (!read) return std::unexpected(read.error());
        budget -= text->bytes_read();
    }
    return history;
}

namespace {

CoreResult<std::filesystem::path> save_history_text(const std::filesystem::path& folder, const std::string& text) {
    const std::filesystem::path target = folder / history_file_name;
    auto lock = lock_history(folder);
    if (!lock) return std::unexpected(lock.error());
    if (auto written = write_history_text(target, text); !written) return std::unexpected(written.error());
    auto files = list_rollback_files(folder);
    if (!files) return std::unexpected(files.error());
    for (const std::filesystem::path& file : *files) {
        // unlink, not remove: a folder that happens to carry a rollback file's name stays.
        if (!same_path(file, target)) ::unlink(file.c_str());
    }
    return target;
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

CoreResult<std::filesystem::path> save_history(const std::filesystem::path& folder, const RollbackHistory& history) {
    auto text = readable_history_text(history);
    if (!text) return std::unexpected(text.error());
    return save_history_text(folder, *text);
}

CoreResult<std::filesystem::path> record_run(const std::filesystem::path& folder, const std::vector<PathPair>& files,
                                             RunOperation operation) {
    auto lock = lock_history(folder);
    if (!lock) return std::unexpected(lock.error());
    auto history = load_history(folder);
    if (!history) return std::unexpected(history.error());
    RollbackRecord run{utc_now_text(), operation, {}};
    run.entries.reserve(files.size());
    for (const auto& [before, after] : files) {
        run.entries.push_back(RollbackEntry{before, after, RollbackStatus::Planned, std::nullopt});
    }
    history->runs.push_back(std::move(run));
    // Refused here, before any file is touched: a history that grew past what the reader takes would
    // leave every run of the folder beyond undoing.
    auto text = history_to_json(*history);
    if (!text) return std::unexpected(text.error());
    if (auto admitted = admit_run(folder, *history, text->size()); !admitted) return std::unexpected(admitted.error());
    return save_history_text(folder, *text);
}

}  // namespace ovik
