/*
 * Keeps one folder's undo history on disk. Loading reads rollback.ovik and then the per-run files
 * through the held descriptor, drops per-run runs already merged, and returns a single list;
 * saving writes a list to rollback.ovik and removes the per-run files, so it must be given
 * whatever loading found. Recording a run appends it in memory, checks that it fits and saves it,
 * all under the history lock. The functions that take a path open the folder once and hand it to
 * those that work on an opened one.
 */
#include "rollback/history_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>

#include "pipeline/path_text.hpp"
#include "posix/system_errors.hpp"
#include "rollback/history_io.hpp"
#include "rollback/history_json.hpp"
#include "rollback/history_lock.hpp"
#include "rollback/known_runs.hpp"
#include "rollback/text_digest.hpp"
#include "rollback/utc_time.hpp"

namespace ovik {

bool is_rollback_file_name(std::string_view name) {
    if (name == history_file_name) return true;
    // The 14 is the prefix's 9 characters plus the suffix's 5, so "rollback-.ovik", with nothing
    // in between, is the shortest per-run name accepted.
    return name.size() >= 14 && name.starts_with("rollback-") && name.ends_with(".ovik");
}

CoreResult<std::vector<std::string>> list_rollback_files(const OpenedFolder& folder) {
    std::vector<std::string> names;
    const int error = list_folder(folder.fd.get(), [&](const char* name) {
        // Only the test uses the lossy text. The name is kept with its own bytes, because a
        // repaired one would no longer open or remove the file.
        if (is_rollback_file_name(lossy_utf8(name))) names.emplace_back(name);
    });
    if (error != 0) {
        return std::unexpected(CoreError::io(fmt::format(
            "{} cannot be read ({}): make sure it is a folder you may read and write", display_path(folder.path),
            errno_text(error))));
    }
    // A folder is read in no set order. Sorting makes the order of the per-run files' runs, and of
    // the names fed to the digest, the same at each load.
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
    // These paths are built on the folder as it was given, not on the held descriptor, so using
    // one resolves the folder's path again.
    for (const std::string& name : *names) files.push_back(folder / name);
    return files;
}

namespace {

// Whether `run`, read from an older per-run file, is already one of the runs of "rollback.ovik": the
// same time and the same pairs. A per-run file that the last save could not remove (another user's,
// in a folder that lets only its owner remove it) is then not merged again, so the history does not
// grow by its run at every save.
bool merged_already(const RollbackRecord& run, const RollbackHistory& merged,
                    std::unordered_map<std::size_t, std::string>& digests) {
    // Digests are made only once a merged run agrees in time and entry count. The digest of `run`
    // lasts for this call; those of merged runs stay in `digests` under their index, so `merged`
    // must not change between calls.
    std::optional<std::string> digest;
    for (std::size_t i = 0; i < merged.runs.size(); ++i) {
        const RollbackRecord& other = merged.runs[i];
        if (other.created_utc != run.created_utc || other.entries.size() != run.entries.size()) continue;
        if (!digest) digest = run_digest(run);
        auto [known, added] = digests.try_emplace(i);
        if (added) known->second = run_digest(other);
        if (known->second == *digest) return true;
    }
    return false;
}

}  // namespace

CoreResult<RollbackHistory> load_history(const OpenedFolder& folder, std::string* text_digest) {
    auto files = list_rollback_files(folder);
    if (!files) return std::unexpected(files.error());
    // The count includes rollback.ovik and is checked before any file is opened; exactly
    // max_history_files still passes.
    if (files->size() > max_history_files) {
        return std::unexpected(CoreError::io(fmt::format(
            "{} holds {} rollback files, more than the {} a history may have: move the rollback-*.ovik files out of "
            "the folder (the runs they hold can then no longer be undone)",
            display_path(folder.path), files->size(), max_history_files)));
    }
    // "rollback.ovik" first: an older per-run file whose run it holds already is not merged again.
    std::stable_partition(files->begin(), files->end(), [](const std::string& name) { return name == history_file_name; });
    // One budget for the whole folder: many files are read no further than one large one.
    std::size_t budget = max_history_bytes;
    HistoryReadBudget records;
    TextDigest digest;
    RollbackHistory merged;
    std::vector<RollbackRecord> older;
    std::unordered_map<std::size_t, std::string> digests;
    for (const std::string& name : *files) {
        const std::filesystem::path file = folder.path / name;
        struct stat info {};
        // Speaks up only when earlier files have used part of the budget: after one of 60% of the
        // limit, a second of 50% exceeds the 40% left. A first file that is too large by itself is
        // left to HistoryFileText, since "together" would be the wrong reason for it. A failed
        // fstatat also falls through to the open, which then reports the trouble.
        if (::fstatat(folder.fd.get(), name.c_str(), &info, 0) == 0 && S_ISREG(info.st_mode) &&
            static_cast<std::uintmax_t>(info.st_size) > budget && budget < max_history_bytes) {
            return std::unexpected(CoreError::io(
                fmt::format("the rollback files of {} hold more than {} MiB together: move the rollback-*.ovik files "
                            "out of the folder (the runs they hold can then no longer be undone)",
                            display_path(folder.path), max_history_bytes >> 20)));
        }
        auto text = HistoryFileText::open_at(folder.fd.get(), name, file, budget);
        if (!text) return std::unexpected(text.error());
        // The name goes in ahead of the text, so the digest covers which files there are as well
        // as what they hold.
        digest.add_text(name);
        text->digest_into(&digest);
        CoreResult<void> read;
        if (name == history_file_name) {
            auto whole = history_from_json(*text, records);
            if (whole) merged = std::move(*whole);
            else read = std::unexpected(whole.error());
        } else {
            auto run = record_from_json(*text, records);
            if (!run) read = std::unexpected(run.error());
            else if (!merged_already(*run, merged, digests)) older.push_back(std::move(*run));
        }
        // A file that could not be read whole stopped the reader early: that is its fault.
        if (text->failure()) return std::unexpected(*text->failure());
        if (!read) return std::unexpected(not_a_history(file, read.error()));
        budget -= text->bytes_read();
    }
    // Set only when every file was read; on an earlier return the caller's string is left as it
    // was.
    if (text_digest != nullptr) *text_digest = digest.hex();
    // The per-run files' runs come first, in name order: they are the older layout's.
    RollbackHistory history;
    // With per-run files holding A and B and rollback.ovik holding C and D, the result is A, B, C,
    // D. record_run appends after these, so the newest run stays last.
    history.runs = std::move(older);
    history.runs.reserve(history.runs.size() + merged.runs.size());
    for (RollbackRecord& run : merged.runs) history.runs.push_back(std::move(run));
    return history;
}

CoreResult<RollbackHistory> load_history(const std::filesystem::path& folder) {
    auto held = hold_folder(folder);
    if (!held) return std::unexpected(held.error());
    return load_history(*held);
}

namespace {

// Why the per-run file `name` is still there after a save, whose it is and what to do.
std::string kept_run_file(const OpenedFolder& folder, const std::string& name, int error) {
    const std::filesystem::path file = folder.path / name;
    struct stat info {};
    // The link itself is looked at, not its target, because the entry in this folder is what has
    // to be removed. If the owner cannot be read, the message tells the user to remove the file
    // themselves.
    const bool someone_elses = ::fstatat(folder.fd.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                               info.st_uid != ::geteuid();
    const std::string owner = someone_elses ? user_name(info.st_uid) : std::string();
    return fmt::format("{}{} could not be removed ({}); its runs are kept in {} and it is not read again while "
                       "they are: {}",
                       display_path(file), someone_elses ? fmt::format(", which belongs to {},", owner) : "",
                       errno_text(error), history_file_name,
                       someone_elses ? fmt::format("ask {} to remove it from the folder", owner)
                                     : std::string("remove it from the folder yourself"));
}

// Writes first and removes afterwards: if the write fails, the per-run files still hold their
// runs, and if the removal is cut short, the next load recognises the leftovers by merged_already.
// `text` must already contain the per-run files' runs, or removing those files would lose them.
CoreResult<std::filesystem::path> save_history_text(const OpenedFolder& folder, const std::string& text,
                                                    std::vector<std::string>* kept) {
    // record_run comes here with the lock already held, so this relies on lock_history letting the
    // same holder take it again.
    auto lock = lock_history(folder);
    if (!lock) return std::unexpected(lock.error());
    if (auto written = write_history_text(folder.fd.get(), history_file_name, folder.path / history_file_name, text);
        !written) {
        return std::unexpected(written.error());
    }
    auto files = list_rollback_files(folder);
    if (!files) return std::unexpected(files.error());
    for (const std::string& name : *files) {
        // unlinkat without AT_REMOVEDIR: a folder that happens to carry a rollback file's name stays.
        if (name == history_file_name || ::unlinkat(folder.fd.get(), name.c_str(), 0) == 0 || errno == ENOENT) {
            continue;
        }
        // A file that stays does not fail the save. errno is passed as an argument, so it is read
        // before kept_run_file makes system calls that could change it.
        if (kept != nullptr) kept->push_back(kept_run_file(folder, name, errno));
    }
    return folder.path / history_file_name;
}

// Whether the history with a new run leaves room for what marking it and undoing it later may add.
CoreResult<void> admit_run(const std::filesystem::path& folder, const RollbackHistory& history, std::size_t text_size) {
    // Seven eighths of each limit may be filled by a new run: were a limit 64 MiB, a text of
    // exactly 56 MiB would pass and one byte more would not. The refusal reads runs.back(), so the
    // new run must be in `history` already.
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

CoreResult<std::filesystem::path> save_history(const OpenedFolder& folder, const RollbackHistory& history,
                                               std::vector<std::string>* kept) {
    // The text is made before the lock is taken, so a history that cannot be written as text
    // leaves the folder untouched.
    auto text = readable_history_text(history);
    if (!text) return std::unexpected(text.error());
    return save_history_text(folder, *text, kept);
}

CoreResult<std::filesystem::path> save_history(const std::filesystem::path& folder, const RollbackHistory& history) {
    auto held = hold_folder(folder);
    if (!held) return std::unexpected(held.error());
    return save_history(*held, history);
}

// On success `history` keeps the new run as its last; on any failure it has the runs it came with.
// The lock is held from before the append until the save has ended.
CoreResult<std::filesystem::path> record_run(const OpenedFolder& folder, RollbackHistory& history,
                                             const std::vector<PathPair>& files, RunOperation operation,
                                             std::vector<std::string>* kept) {
    auto lock = lock_history(folder);
    if (!lock) return std::unexpected(lock.error());
    RollbackRecord run{utc_now_text(), operation, {}};
    run.entries.reserve(files.size());
    for (const auto& [before, after] : files) {
        // Each pair is stored as Planned, so the record is on disk before its files are worked on.
        run.entries.push_back(RollbackEntry{before, after, RollbackStatus::Planned, std::nullopt});
    }
    history.runs.push_back(std::move(run));
    // Refused here, before any file is touched: a history that grew past what the reader takes would
    // leave every run of the folder beyond undoing.
    auto text = history_to_json(history);
    // Each failure after the append leaves through here, so the caller's history never keeps a run
    // that this call reported as not recorded.
    auto refuse = [&](CoreError error) -> CoreResult<std::filesystem::path> {
        history.runs.pop_back();
        return std::unexpected(std::move(error));
    };
    if (!text) return refuse(text.error());
    if (auto admitted = admit_run(folder.path, history, text->size()); !admitted) return refuse(admitted.error());
    auto saved = save_history_text(folder, *text, kept);
    if (!saved) return refuse(saved.error());
    return saved;
}

CoreResult<std::filesystem::path> record_run(const std::filesystem::path& folder, const std::vector<PathPair>& files,
                                             RunOperation operation) {
    auto held = hold_folder(folder);
    if (!held) return std::unexpected(held.error());
    // Taken before loading, not just before saving: otherwise another instance could save a run
    // between the two, and writing back the older list would wipe it out.
    auto lock = lock_history(*held);
    if (!lock) return std::unexpected(lock.error());
    auto history = load_history(*held);
    if (!history) return std::unexpected(history.error());
    return record_run(*held, *history, files, operation);
}

}  // namespace ovik
