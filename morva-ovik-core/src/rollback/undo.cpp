#include "rollback/undo.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "pipeline/file_transfer.hpp"
#include "pipeline/find_mxf_files.hpp"
#include "pipeline/partial_copies.hpp"
#include "pipeline/path_text.hpp"
#include "posix/descriptors.hpp"
#include "posix/system_errors.hpp"
#include "rollback/file_compare.hpp"
#include "posix/folder_walk.hpp"
#include "rollback/history_files.hpp"
#include "rollback/history_io.hpp"
#include "rollback/history_json.hpp"
#include "rollback/history_lock.hpp"
#include "rollback/set_aside_copies.hpp"
#include "rollback/set_aside_names.hpp"

namespace ovik {

namespace undo_hooks {
void (*after_set_aside)() = nullptr;
}

namespace {

namespace fs = std::filesystem;

// Why an attempt failed, and, when the reason is a folder the undo may not change, that folder.
struct Refusal {
    Refusal(std::string why) : text(std::move(why)) {}  // NOLINT(google-explicit-constructor)
    Refusal(std::string why, fs::path folder) : text(std::move(why)), outside(std::move(folder)) {}
    std::string text;
    std::optional<fs::path> outside;
};
using Failure = std::optional<Refusal>;  // nothing when the file is back

// Where an undo may act: the history's own folder, held by the caller for the whole undo, then, for
// each run, the folders the user allowed and, for a run this program made, the folders it recorded.
// Each folder is opened once for the whole undo, and only when it is still the folder it was when it
// was allowed or recorded; one that cannot be opened so is left out. The comparer's buffers serve
// every copy of the undo.
class UndoFolders {
public:
    UndoFolders(const OpenedFolder& history_folder, const UndoScope& scope)
        : history(history_folder), known_(scope.known) {
        if (scope.recorded_in) {
            for (KnownRun& run : scope.recorded_in(history.folder_identity())) known_.push_back(std::move(run));
        }
        for (const NamedFolder& folder : scope.allowed) {
            if (const auto at = opened(folder)) allowed_.push_back(*at);
        }
    }

    // Chooses the folders the run about to be undone may change.
    void enter_run(const RollbackRecord& run) {
        current_ = allowed_;
        for (const KnownRun& known : known_) {
            if (!is_known_run(known, history.folder_identity(), run)) continue;
            for (const NamedFolder& folder : known.folders) {
                if (const auto at = opened(folder)) current_.push_back(*at);
            }
            break;
        }
    }

    // The path's place in one of the folders' trees, the history's first.
    std::optional<PlaceInFolder> place_of(const fs::path& path) const {
        if (auto place = place_below(history, path)) return place;
        for (std::size_t at : current_) {
            if (auto place = place_below(folders_[at], path)) return place;
        }
        return std::nullopt;
    }

    // Whether something has that name, links not followed: looked at where the undo would act on
    // it, through the folders it holds, else by its path (which it then never acts on).
    bool has(const fs::path& path) const {
        struct stat info {};
        if (const auto place = place_of(path)) {
            return ::fstatat(place->folder, place->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
        }
        return ::lstat(path.c_str(), &info) == 0;
    }

    const OpenedFolder& history;
    ContentComparer compare;

private:
    // The folder opened, once per undo; nothing when it cannot be, or is not what it was.
    std::optional<std::size_t> opened(const NamedFolder& folder) {
        // The history's folder is held already: opening it again by its path could reach whatever
        // that path names by now.
        if (same_path(folder.path, history.path)) return std::nullopt;
        for (std::size_t i = 0; i < folders_.size(); ++i) {
            if (same_path(folders_[i].path, folder.path) &&
                (!folder.identity || folders_[i].folder_identity() == *folder.identity)) {
                return i;
            }
        }
        auto held = hold_folder(folder);
        if (!held) return std::nullopt;
        folders_.push_back(std::move(*held));
        return folders_.size() - 1;
    }

    std::vector<KnownRun> known_;
    std::vector<OpenedFolder> folders_;
    std::vector<std::size_t> allowed_;
    std::vector<std::size_t> current_;
};

// The original of a copy, opened for reading: through the folders the undo holds where it lies in
// them (a folder swapped for a link meanwhile must not offer another file's bytes as the
// original's), else by its path. Links are followed, as a run copies the file a link names.
OwnedFd open_original(const fs::path& original, const UndoFolders& folders) {
    if (const auto place = folders.place_of(original)) {
        return OwnedFd(::openat(place->folder, place->name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    }
    return OwnedFd(::open(original.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

// The checks every undo makes before it looks at the disk.
Failure untrusted_paths(const fs::path& original, const fs::path& current) {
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
    return std::nullopt;
}

// Deletes the file `name` of the opened folder when it is still the file `compared`: the name is
// first moved aside to a hidden name of its own, so that the file deleted is the one that was moved,
// and a file that is not the one compared (swapped in after the last check) is put back.
Failure delete_compared(const PlaceInFolder& place, int compared, const fs::path& shown) {
    struct stat expected {};
    if (::fstat(compared, &expected) != 0) return errno_text(errno);
    const int folder = place.folder;
    std::string aside;
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        aside = set_aside_name(place.name);
        error = move_no_replace_at(folder, place.name.c_str(), folder, aside.c_str());
    }
    if (error != 0) return errno_text(error);
    if (undo_hooks::after_set_aside != nullptr) undo_hooks::after_set_aside();
    struct stat moved {};
    if (::fstatat(folder, aside.c_str(), &moved, AT_SYMLINK_NOFOLLOW) == 0 && same_identity(moved, expected)) {
        if (::unlinkat(folder, aside.c_str(), 0) == 0) return std::nullopt;
        error = errno;
        if (move_no_replace_at(folder, aside.c_str(), folder, place.name.c_str()) == 0) return errno_text(error);
        return fmt::format("{}; it is left as {}", errno_text(error), display_path(folder_of(shown) / aside));
    }
    const std::string refused =
        fmt::format("refusing to undo {}: it changed while it was being checked", display_path(shown));
    if (move_no_replace_at(folder, aside.c_str(), folder, place.name.c_str()) == 0) return refused;
    return fmt::format("{}; what took its place is left as {}", refused, display_path(folder_of(shown) / aside));
}

// Deletes the copy at `current` when it is a true copy of `original` lying in the history's tree.
Failure undo_copy(const fs::path& original, const fs::path& current, UndoFolders& folders) {
    struct stat now {};
    const auto place = place_below(folders.history, current);
    if (!place) {
        if (!folders.has(current)) return fmt::format("{} does not exist", display_path(current));
        return fmt::format("refusing to undo {}: it is not in the history's folder or below it", display_path(current));
    }
    const int parent = place->folder;
    const char* name = place->name.c_str();
    if (::fstatat(parent, name, &now, AT_SYMLINK_NOFOLLOW) != 0) {
        return fmt::format("{} does not exist", display_path(current));
    }
    if (!S_ISREG(now.st_mode)) return fmt::format("refusing to undo {}: not a regular file", display_path(current));
    const OwnedFd copy(::openat(parent, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat copied {};
    if (!copy.is_open() || ::fstat(copy.get(), &copied) != 0) return errno_text(errno);

    // The original is read only; it may be a link, as a run copies the file a link names.
    const OwnedFd source = open_original(original, folders);
    struct stat before {};
    if (!source.is_open() || ::fstat(source.get(), &before) != 0 || !S_ISREG(before.st_mode)) {
        return fmt::format("original {} no longer exists; keeping {}, the only copy left", display_path(original),
                           display_path(current));
    }
    if (same_identity(before, copied)) {
        return fmt::format("refusing to undo {}: it is the same file as {}", display_path(current),
                           display_path(original));
    }
    if (!folders.compare.same(copy.get(), source.get())) {
        return fmt::format("refusing to undo {}: it is not a copy of {} (their contents differ)", display_path(current),
                           display_path(original));
    }
    return delete_compared(*place, copy.get(), current);
}

// Renames the file or link at `current` back to `original`, never replacing anything there.
Failure undo_move(const fs::path& original, const fs::path& current, const UndoFolders& folders) {
    struct stat now {};
    const auto from = folders.place_of(current);
    if (!from) {
        if (!folders.has(current)) return fmt::format("{} does not exist", display_path(current));
        return Refusal(fmt::format("refusing to undo {}: it is not in the history's folder or a folder this "
                                   "rollback may change",
                                   display_path(current)),
                       folder_of(current));
    }
    if (::fstatat(from->folder, from->name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
        return fmt::format("{} does not exist", display_path(current));
    }
    // A run renames a link itself (the scan lists a link to a media file as that file), so its undo
    // renames the link back; it is never followed.
    if (!S_ISREG(now.st_mode) && !S_ISLNK(now.st_mode)) {
        return fmt::format("refusing to undo {}: not a regular file", display_path(current));
    }
    const auto to = folders.place_of(original);
    if (!to) {
        return Refusal(fmt::format("refusing to undo {}: its original place {} is not in the history's folder or a "
                                   "folder this rollback may change",
                                   display_path(current), display_path(original)),
                       folder_of(original));
    }
    struct stat before {};
    if (::fstatat(to->folder, to->name.c_str(), &before, AT_SYMLINK_NOFOLLOW) == 0) {
        return fmt::format("original {} already exists, refusing to overwrite", display_path(original));
    }
    const int error = move_no_replace_at(from->folder, from->name.c_str(), to->folder, to->name.c_str());
    if (error != 0) return errno_text(error);
    return std::nullopt;
}

Failure undo_done(const RollbackEntry& entry, bool copy, UndoFolders& folders) {
    const fs::path original = entry.original_path.path();
    const fs::path current = entry.new_path.path();
    if (auto refused = untrusted_paths(original, current)) return refused;
    if (same_path(original, current)) return std::nullopt;  // the run left this file where it was
    return copy ? undo_copy(original, current, folders) : undo_move(original, current, folders);
}

// What becomes of a Planned entry that a stopped run left behind.
struct PlannedUndo {
    bool attempted = false;  // false: nothing to undo
    Failure failure;         // of an attempt
    bool in_place = false;   // nothing to undo, and its file is at its original place
};

PlannedUndo undo_planned(const RollbackEntry& entry, bool copy, UndoFolders& folders) {
    const fs::path original = entry.original_path.path();
    const fs::path current = entry.new_path.path();
    const Failure refused = untrusted_paths(original, current);
    struct stat info {};
    const bool original_there = !refused && folders.has(original);
    const bool current_there = refused ? ::lstat(current.c_str(), &info) == 0 : folders.has(current);
    if (same_path(original, current) || !current_there) {
        return PlannedUndo{false, std::nullopt, original_there};  // never copied or moved, or back already
    }
    if (refused) return PlannedUndo{true, refused};
    // A copy under its new name is whole (copies get their names only once every byte is on disk):
    // it goes by the rule of a Done copy.
    if (copy) return PlannedUndo{true, undo_copy(original, current, folders)};
    if (original_there) {
        return PlannedUndo{true, fmt::format("{} and {} both exist and the run stopped before recording this file; "
                                             "both are left in place",
                                             display_path(original), display_path(current))};
    }
    // The file was moved: its new name is there and its old one is gone.
    return PlannedUndo{true, undo_move(original, current, folders)};
}

// The position of the run in `runs`: the one that matches it, nearest to where it was recorded.
std::optional<std::size_t> find_run(const std::vector<RollbackRecord>& runs, const RecordedRun& wanted) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const RollbackRecord& run = runs[i];
        if (run.created_utc != wanted.created_utc || run.operation != wanted.operation ||
            run.entries.size() != wanted.entries) {
            continue;
        }
        const auto distance = [&](std::size_t at) { return at > wanted.index ? at - wanted.index : wanted.index - at; };
        if (!best || distance(i) < distance(*best)) best = i;
    }
    return best;
}

std::vector<RollbackOutcome> undo_with(std::vector<RollbackRecord>& runs, std::size_t from, UndoFolders& folders) {
    std::vector<RollbackOutcome> outcomes;
    if (from >= runs.size()) return outcomes;
    for (std::size_t r = runs.size(); r > from; --r) {
        RollbackRecord& run = runs[r - 1];
        const bool copy = run.operation == RunOperation::Copy;
        folders.enter_run(run);
        for (std::size_t e = run.entries.size(); e > 0; --e) {
            RollbackEntry& entry = run.entries[e - 1];
            Failure failure;
            if (entry.status == RollbackStatus::Done) {
                failure = undo_done(entry, copy, folders);
            } else if (entry.status == RollbackStatus::Planned) {
                PlannedUndo planned = undo_planned(entry, copy, folders);
                if (!planned.attempted) {
                    // Nothing to undo: the History then tells the run apart from one still in place.
                    if (planned.in_place) {
                        entry.status = RollbackStatus::RolledBack;
                        entry.error.reset();
                    }
                    continue;
                }
                failure = std::move(planned.failure);
            } else {
                continue;
            }
            if (failure) {
                entry.error = failure->text;
                outcomes.push_back(RollbackOutcome{entry, std::move(failure->text), std::move(failure->outside)});
            } else {
                entry.status = RollbackStatus::RolledBack;
                entry.error.reset();
                outcomes.push_back(RollbackOutcome{entry, std::nullopt});
            }
        }
    }
    return outcomes;
}

// The copies an earlier undo of the history's folder set aside and did not get to delete are
// settled first (set_aside_copies.hpp); their outcomes lead the list.
std::vector<RollbackOutcome> finish_then_undo(std::vector<RollbackRecord>& runs, std::size_t from,
                                              UndoFolders& folders) {
    RollbackHistory history{std::move(runs)};
    std::vector<RollbackOutcome> outcomes = finish_set_aside_copies(folders.history, history, folders.compare);
    runs = std::move(history.runs);
    std::vector<RollbackOutcome> undone = undo_with(runs, from, folders);
    outcomes.insert(outcomes.end(), std::make_move_iterator(undone.begin()), std::make_move_iterator(undone.end()));
    return outcomes;
}

}  // namespace

std::vector<RollbackOutcome> undo_runs(std::vector<RollbackRecord>& runs, std::size_t from,
                                       const OpenedFolder& history_folder, const UndoScope& scope) {
    UndoFolders folders(history_folder, scope);
    return undo_with(runs, from, folders);
}

CoreResult<std::vector<RollbackOutcome>> rollback_run(const OpenedFolder& folder, std::size_t from,
                                                      const UndoScope& scope) {
    auto lock = lock_history(folder);
    if (!lock) return std::unexpected(lock.error());
    auto history = load_history(folder);
    if (!history) return std::unexpected(history.error());
    UndoFolders folders(folder, scope);
    std::vector<RollbackOutcome> outcomes = finish_then_undo(history->runs, from, folders);
    if (auto saved = save_history(folder, *history); !saved) return std::unexpected(saved.error());
    return outcomes;
}

CoreResult<std::vector<RollbackOutcome>> rollback_run(const NamedFolder& folder, std::size_t from,
                                                      const UndoScope& scope) {
    auto held = hold_folder(folder);
    if (!held) return std::unexpected(held.error());
    return rollback_run(*held, from, scope);
}

CoreResult<std::vector<RollbackOutcome>> rollback_file(const fs::path& file, const std::optional<RecordedRun>& from,
                                                       const UndoScope& scope) {
    auto held = hold_folder(NamedFolder(folder_of(file), from ? from->folder : std::nullopt));
    if (!held) return std::unexpected(held.error());
    const std::string name = file.filename().native();
    auto lock = lock_history(*held);
    if (!lock) return std::unexpected(lock.error());
    auto text = HistoryFileText::open_at(held->fd.get(), name, file);
    if (!text) return std::unexpected(text.error());

    UndoFolders folders(*held, scope);
    std::vector<RollbackOutcome> outcomes;
    CoreResult<std::string> written = std::string();
    HistoryReadBudget budget;
    auto history = history_from_json(*text, budget);
    if (text->failure()) return std::unexpected(*text->failure());
    if (history) {
        std::size_t first = 0;
        if (from) {
            const auto found = find_run(history->runs, *from);
            if (!found) {
                return std::unexpected(CoreError::io(fmt::format("the run of {} is no longer recorded in {}",
                                                                 from->created_utc, display_path(file))));
            }
            first = *found;
        }
        outcomes = finish_then_undo(history->runs, first, folders);
        written = readable_history_text(*history);
    } else {
        text->rewind();
        HistoryReadBudget again;
        auto record = record_from_json(*text, again);
        if (text->failure()) return std::unexpected(*text->failure());
        if (!record) return std::unexpected(record.error());
        std::vector<RollbackRecord> runs{std::move(*record)};
        outcomes = finish_then_undo(runs, 0, folders);
        written = readable_record_text(runs.front());
    }
    if (!written) return std::unexpected(written.error());
    if (auto saved = write_history_text(held->fd.get(), name, *written); !saved) return std::unexpected(saved.error());
    return outcomes;
}

}  // namespace ovik
