#include "rollback/undo.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <unordered_map>

#include <fmt/format.h>

#include "pipeline/file_transfer.hpp"
#include "pipeline/find_mxf_files.hpp"
#include "pipeline/partial_copies.hpp"
#include "pipeline/path_text.hpp"
#include "posix/descriptors.hpp"
#include "posix/system_errors.hpp"
#include "posix/folder_places.hpp"
#include "rollback/entry_trust.hpp"
#include "rollback/file_compare.hpp"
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

// Why an attempt failed, and, when the reason is one the message sums up, which.
struct Refusal {
    Refusal(std::string why) : text(std::move(why)) {}  // NOLINT(google-explicit-constructor)
    Refusal(std::string why, fs::path folder, LeftBecause reason = LeftBecause::OutsideFolder)
        : text(std::move(why)), outside(std::move(folder)), left(reason) {}
    Refusal(std::string why, LeftBecause reason) : text(std::move(why)), left(reason) {}
    std::string text;
    std::optional<fs::path> outside;
    LeftBecause left = LeftBecause::Nothing;
    bool current_gone = false;  // nothing is at the entry's new path (it may be back: undo_done)
};
using Failure = std::optional<Refusal>;  // nothing when the file is back

// Nothing is at the entry's new path.
Refusal gone(const fs::path& current) {
    Refusal refusal(fmt::format("{} does not exist", display_path(current)));
    refusal.current_gone = true;
    return refusal;
}

// Where an undo may act: the history's own folder and below it, held by the caller for the whole
// undo; the folders the user allowed, each alone; and, for an entry a record of the program's own
// vouches for, the folders that record names and below them. Each folder is found once and opened
// only while it is the folder it was when it was allowed or recorded (folder_places.hpp); one that
// cannot be opened so is left out. The comparer's buffers serve every copy of the undo.
class UndoFolders {
public:
    UndoFolders(const OpenedFolder& history_folder, const UndoScope& scope) : history(history_folder) {
        places.add_held_tree(history);
        for (const NamedFolder& folder : scope.allowed) places.add_single(folder);
        history_only_.assign(1, true);
        allowed_.assign(places.roots(), true);
    }

    // The folders an entry of the run at `run` may be undone in: with `record` vouching for it, and
    // able to prove them (EntryTrust::folders_record), also those the record names.
    const FolderPlaces::InForce& in_force(std::size_t run, const KnownRun* record) {
        if (record == nullptr) return allowed_;
        auto [at, added] = by_run_.try_emplace(run);
        if (!added) return at->second;
        std::vector<FolderPlaces::Root> roots;
        for (const NamedFolder& folder : record->folders) {
            const std::string key = folder.path.native() + '\0' + identity_text(folder.identity);
            auto [root, new_root] = recorded_.try_emplace(key, 0);
            if (new_root) root->second = places.add_tree(folder);
            roots.push_back(root->second);
        }
        FolderPlaces::InForce in_force = allowed_;
        in_force.resize(places.roots(), false);
        for (FolderPlaces::Root root : roots) in_force[root] = true;
        at->second = std::move(in_force);
        return at->second;
    }
    const FolderPlaces::InForce& history_only() const { return history_only_; }

    // Why a path is out of reach, told more closely for a folder that lies outside every folder the
    // undo may use: the user can allow it in the dialog only when it is reached without a link or
    // "..", and when it exists, so one that is not or does not must not be named as a folder to
    // allow. Looked at once per folder.
    NoPlace why_not(const fs::path& path, const NoPlace& refusal) {
        if (refusal.why != NoPlaceWhy::Outside) return refusal;
        const fs::path folder = folder_of(path);
        auto [at, added] = outside_.try_emplace(folder.native(), refusal);
        if (added) {
            // As the rollback dialog judges a folder it may offer: from "/", never through a link or "..".
            const auto opened = open_folder_without_links(folder);
            if (!opened && opened.error() == ELOOP) at->second = NoPlace{NoPlaceWhy::ThroughLink, ELOOP};
            if (!opened && (opened.error() == ENOENT || opened.error() == ENOTDIR)) {
                at->second = NoPlace{NoPlaceWhy::Missing, opened.error()};
            }
        }
        return at->second;
    }

    // Whether something has that name, links not followed: looked at where the undo would act on
    // it, through the folders it may use, else by its path (which it then never acts on).
    bool has(const fs::path& path, const FolderPlaces::InForce& in_force) {
        struct stat info {};
        if (const auto place = places.place_of(path, &in_force)) {
            return ::fstatat(place->folder(), place->name().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
        }
        return ::lstat(path.c_str(), &info) == 0;
    }

    const OpenedFolder& history;
    FolderPlaces places;
    ContentComparer compare;

private:
    static std::string identity_text(const std::optional<FolderIdentity>& identity) {
        if (!identity) return "-";
        return fmt::format("{}:{}:{}:{}", identity->device, identity->inode,
                           identity->birth ? fmt::format("{}.{}", identity->birth->seconds, identity->birth->nanoseconds)
                                           : std::string("-"),
                           identity->generation ? std::to_string(*identity->generation) : std::string("-"));
    }

    FolderPlaces::InForce history_only_;
    FolderPlaces::InForce allowed_;
    std::unordered_map<std::size_t, FolderPlaces::InForce> by_run_;
    std::unordered_map<std::string, FolderPlaces::Root> recorded_;
    std::unordered_map<std::string, NoPlace> outside_;
};

// Why one of an entry's two paths cannot be reached where the undo may act: `path` is the entry's
// new path `current` itself, or its original place.
enum class Which { Current, Original };
Refusal unreachable(Which which, const fs::path& path, const NoPlace& refusal, const fs::path& current) {
    const bool itself = which == Which::Current;
    switch (refusal.why) {
        // A folder recorded or allowed that is no longer that folder (moved, made anew, restored from
        // a backup, swapped) is one this undo may not change: to allow it as it is now, drop the
        // history's folder again.
        case NoPlaceWhy::Changed:
            return Refusal(fmt::format("refusing to undo {}: {} is no longer the folder Ovik recorded or showed (it "
                                       "was moved, made anew or swapped since)",
                                       display_path(current), display_path(folder_of(path))),
                           folder_of(path), LeftBecause::FolderReplaced);
        case NoPlaceWhy::Outside:
            return Refusal(fmt::format("refusing to undo {}: {} is not in the history's folder or a folder this "
                                       "rollback may change",
                                       display_path(current),
                                       itself ? std::string("it") : fmt::format("its original place {}", display_path(path))),
                           folder_of(path));
        case NoPlaceWhy::ThroughLink:
            return Refusal(fmt::format("refusing to undo {}: {} is reached through a link or \"..\", which a rollback "
                                       "never follows",
                                       display_path(current), display_path(folder_of(path))),
                           LeftBecause::ThroughLink);
        case NoPlaceWhy::Missing:
            if (itself) return gone(current);
            return Refusal(fmt::format("refusing to undo {}: the folder of its original place {} does not exist",
                                       display_path(current), display_path(path)),
                           folder_of(path), LeftBecause::FolderMissing);
        default:
            return Refusal(fmt::format("refusing to undo {}: {}", display_path(current), no_place_text(path, refusal)));
    }
}

// The original of a copy, opened for reading through the folders the undo may use, never through a
// link: a link, or a folder swapped for one, would offer another file's bytes as the original's (a
// neighbour's link to a private backup of the user's that equals the clip named as the copy).
// Fails with why the copy `current` is kept.
std::expected<OwnedFd, std::string> open_original(const fs::path& original, const fs::path& current,
                                                  UndoFolders& folders, const FolderPlaces::InForce& in_force) {
    const auto kept = [&](const std::string& why) {
        return std::unexpected(
            fmt::format("keeping {}: its original cannot be compared with it: {}", display_path(current), why));
    };
    const auto place = folders.places.place_of(original, &in_force);
    if (!place) return kept(no_place_text(original, folders.why_not(original, place.error())));
    OwnedFd opened(::openat(place->folder(), place->name().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (opened.is_open()) return opened;
    const int error = errno;
    if (error == ENOENT) {
        return std::unexpected(fmt::format("original {} no longer exists; keeping {}, the only copy left",
                                           display_path(original), display_path(current)));
    }
    if (error == ELOOP) return kept(fmt::format("{} is a link, which a rollback never follows", display_path(original)));
    return kept(fmt::format("{} cannot be opened ({})", display_path(original), errno_text(error)));
}

// The checks every undo makes before it looks at the disk.
// No path the system takes is longer than its limit: such a one names nothing, and taking it apart
// (a std::filesystem::path splits its text into components as it is made) or walking it would cost
// what a hostile history wants it to cost. Looked at on the entry's text, before anything else.
Failure too_long(const RollbackEntry& entry) {
    for (const StoredPath* path : {&entry.original_path, &entry.new_path}) {
        if (path->native().size() > max_path_length) {
            return fmt::format("refusing to undo {}: the path is longer than the system allows a path to be",
                               display_path_start(path->native()));
        }
    }
    return std::nullopt;
}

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
    // A run never renames a file from one of the program's hidden names: an entry that would move a
    // clip to one (where the next undo or run would take it for a copy it set aside) is no run's.
    const std::string name = original.filename().native();
    if (is_set_aside_name(name) || is_partial_copy_name(name)) {
        return fmt::format("refusing to undo {}: its original name {} is one Ovik keeps for its own hidden files",
                           display_path(current), name);
    }
    return std::nullopt;
}

// Deletes the file `name` of the opened folder when it is still the file `compared`: the name is
// first moved aside to a hidden name of its own, so that the file deleted is the one that was moved,
// and a file that is not the one compared (swapped in after the last check) is put back.
Failure delete_compared(const Place& place, int compared, const fs::path& shown) {
    // A delete the system refuses names the copy and what to do.
    const auto refused_by = [&](int error) {
        return fmt::format("{} could not be deleted ({}): make sure you may write its folder, then roll back again",
                           display_path(shown), errno_text(error));
    };
    struct stat expected {};
    if (::fstat(compared, &expected) != 0) return refused_by(errno);
    const int folder = place.folder();
    std::string aside;
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        aside = set_aside_name(place.name());
        error = move_no_replace_at(folder, place.name().c_str(), folder, aside.c_str());
    }
    if (error != 0) return refused_by(error);
    if (undo_hooks::after_set_aside != nullptr) undo_hooks::after_set_aside();
    struct stat moved {};
    if (::fstatat(folder, aside.c_str(), &moved, AT_SYMLINK_NOFOLLOW) == 0 && same_identity(moved, expected)) {
        if (::unlinkat(folder, aside.c_str(), 0) == 0) return std::nullopt;
        error = errno;
        if (move_no_replace_at(folder, aside.c_str(), folder, place.name().c_str()) == 0) return refused_by(error);
        return fmt::format("{}; it is left as {}", refused_by(error), display_path(folder_of(shown) / aside));
    }
    const std::string refused =
        fmt::format("refusing to undo {}: it changed while it was being checked", display_path(shown));
    if (move_no_replace_at(folder, aside.c_str(), folder, place.name().c_str()) == 0) return refused;
    return fmt::format("{}; what took its place is left as {}", refused, display_path(folder_of(shown) / aside));
}

// Deletes the copy at `current` when it lies in the history's tree, is the copy this program made
// (`vouched`: a record of its own run vouches for the entry, and the undo noted it as spent) and is
// still a true copy of `original`. A history file may name any file of the user's as a "copy" and
// any look-alike as its "original"; equal bytes, or an owner, prove nothing of who made which, so a
// copy of a run the program did not record is kept, whoever owns it or its original.
Failure undo_copy(const fs::path& original, const fs::path& current, UndoFolders& folders,
                  const FolderPlaces::InForce& in_force, bool vouched, bool spent) {
    struct stat now {};
    const auto place = folders.places.place_of(current, &folders.history_only());
    if (!place) {
        if (place.error().why == NoPlaceWhy::Outside) {
            if (!folders.has(current, in_force)) return gone(current);
            return fmt::format("refusing to undo {}: it is not in the history's folder or below it",
                               display_path(current));
        }
        return unreachable(Which::Current, current, place.error(), current);
    }
    const int parent = place->folder();
    const char* name = place->name().c_str();
    if (::fstatat(parent, name, &now, AT_SYMLINK_NOFOLLOW) != 0) {
        return gone(current);
    }
    if (!S_ISREG(now.st_mode)) return fmt::format("refusing to undo {}: not a regular file", display_path(current));
    if (!vouched && spent) {
        // An undo that noted the record and then stopped (killed, or its history not saved) deleted
        // what it got to; the rest is kept, and told apart from a copy Ovik has no record of.
        return Refusal(fmt::format("keeping {}: Ovik's record of making it was used by an earlier rollback (one that "
                                   "did not finish, or whose history was changed since); delete it yourself if it is "
                                   "a copy of {}",
                                   display_path(current), display_path(original)),
                       LeftBecause::CopyRecordSpent);
    }
    if (!vouched) {
        return Refusal(fmt::format("keeping {}: Ovik has no record of making it, so it may be no copy of Ovik's; "
                                   "delete it yourself if it is a copy of {}",
                                   display_path(current), display_path(original)),
                       LeftBecause::CopyNotProven);
    }
    const OwnedFd copy(::openat(parent, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat copied {};
    if (!copy.is_open() || ::fstat(copy.get(), &copied) != 0) {
        return fmt::format("{} cannot be read ({}): make sure you may read it, then roll back again",
                           display_path(current), errno_text(errno));
    }

    // The original is read only.
    const auto source = open_original(original, current, folders, in_force);
    if (!source) return source.error();
    struct stat before {};
    if (::fstat(source->get(), &before) != 0 || !S_ISREG(before.st_mode)) {
        return fmt::format("original {} no longer exists; keeping {}, the only copy left", display_path(original),
                           display_path(current));
    }
    if (same_identity(before, copied)) {
        return fmt::format("refusing to undo {}: it is the same file as {}", display_path(current),
                           display_path(original));
    }
    // A copy the program made has its one name; a file of other names could be anyone's.
    if (copied.st_nlink != 1) {
        return fmt::format("refusing to undo {}: it has other names (hard links), so it may be no copy of Ovik's",
                           display_path(current));
    }
    if (!folders.compare.same(copy.get(), source->get())) {
        return fmt::format("refusing to undo {}: it is not a copy of {} (their contents differ)", display_path(current),
                           display_path(original));
    }
    return delete_compared(*place, copy.get(), current);
}

// Renames the file or link at `current` back to `original`, never replacing anything there.
Failure undo_move(const fs::path& original, const fs::path& current, UndoFolders& folders,
                  const FolderPlaces::InForce& in_force) {
    struct stat now {};
    const auto from = folders.places.place_of(current, &in_force);
    if (!from) {
        if (from.error().why == NoPlaceWhy::Outside && !folders.has(current, in_force)) {
            return gone(current);
        }
        return unreachable(Which::Current, current, folders.why_not(current, from.error()), current);
    }
    if (::fstatat(from->folder(), from->name().c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
        return gone(current);
    }
    // A run renames a link itself (the scan lists a link to a media file as that file), so its undo
    // renames the link back; it is never followed.
    if (!S_ISREG(now.st_mode) && !S_ISLNK(now.st_mode)) {
        return fmt::format("refusing to undo {}: not a regular file", display_path(current));
    }
    const auto to = folders.places.place_of(original, &in_force);
    if (!to) return unreachable(Which::Original, original, folders.why_not(original, to.error()), current);
    struct stat before {};
    if (::fstatat(to->folder(), to->name().c_str(), &before, AT_SYMLINK_NOFOLLOW) == 0) {
        return fmt::format("original {} already exists, refusing to overwrite", display_path(original));
    }
    const int error = move_no_replace_at(from->folder(), from->name().c_str(), to->folder(), to->name().c_str());
    if (error != 0) {
        return fmt::format("{} could not be moved back to {} ({}): make sure you may write both folders, then roll "
                           "back again",
                           display_path(current), display_path(original), errno_text(error));
    }
    return std::nullopt;
}

// How one entry is undone: where it may act, and whether the program vouches for it.
struct EntryScope {
    const FolderPlaces::InForce& in_force;
    bool vouched = false;
    bool spent = false;  // a record of the program's own run made it, but no longer vouches for it
};

Failure undo_done(const RollbackEntry& entry, bool copy, UndoFolders& folders, const EntryScope& scope) {
    if (auto refused = too_long(entry)) return refused;
    const fs::path original = entry.original_path.path();
    const fs::path current = entry.new_path.path();
    if (auto refused = untrusted_paths(original, current)) return refused;
    if (same_path(original, current)) return std::nullopt;  // the run left this file where it was
    Failure failure = copy ? undo_copy(original, current, folders, scope.in_force, scope.vouched, scope.spent)
                           : undo_move(original, current, folders, scope.in_force);
    // Nothing at the new name and a file at the original one: an undo brought it back and could not
    // save the history, or was stopped before it could. It is back, neither failed nor to be undone
    // again. Only looked at, never acted on, so an original outside the folders the undo may change
    // is looked at by its path.
    if (failure && failure->current_gone && folders.has(original, scope.in_force)) {
        return Refusal(std::string(), LeftBecause::AlreadyBack);  // no failure, so no text
    }
    return failure;
}

// What becomes of a Planned entry that a stopped run left behind.
struct PlannedUndo {
    bool attempted = false;  // false: nothing to undo
    Failure failure;         // of an attempt
    bool in_place = false;   // nothing to undo, and its file is at its original place
};

PlannedUndo undo_planned(const RollbackEntry& entry, bool copy, UndoFolders& folders, const EntryScope& scope) {
    // Whether its file was moved cannot be told of a path that names nothing: the attempt fails.
    if (auto refused = too_long(entry)) return PlannedUndo{true, refused};
    const fs::path original = entry.original_path.path();
    const fs::path current = entry.new_path.path();
    const Failure refused = untrusted_paths(original, current);
    struct stat info {};
    const bool original_there = !refused && folders.has(original, scope.in_force);
    const bool current_there = refused ? ::lstat(current.c_str(), &info) == 0
                                       : folders.has(current, scope.in_force);
    if (same_path(original, current) || !current_there) {
        return PlannedUndo{false, std::nullopt, original_there};  // never copied or moved, or back already
    }
    if (refused) return PlannedUndo{true, refused};
    // A copy under its new name is whole (copies get their names only once every byte is on disk):
    // it goes by the rule of a Done copy.
    if (copy) return PlannedUndo{true, undo_copy(original, current, folders, scope.in_force, scope.vouched, scope.spent)};
    if (original_there) {
        return PlannedUndo{true, fmt::format("{} and {} both exist and the run stopped before recording this file; "
                                             "both are left in place",
                                             display_path(original), display_path(current))};
    }
    // The file was moved: its new name is there and its old one is gone.
    return PlannedUndo{true, undo_move(original, current, folders, scope.in_force)};
}

// The position of the run in `runs`: the one of its time and pairs nearest to where it was recorded
// (a run recorded before digests were kept: of its time, operation and number of entries).
std::optional<std::size_t> find_run(const std::vector<RollbackRecord>& runs, const RecordedRun& wanted) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const RollbackRecord& run = runs[i];
        if (run.created_utc != wanted.created_utc || run.operation != wanted.operation ||
            run.entries.size() != wanted.entries) {
            continue;
        }
        if (!wanted.digest.empty() && run_digest(run) != wanted.digest) continue;
        const auto distance = [&](std::size_t at) { return at > wanted.index ? at - wanted.index : wanted.index - at; };
        if (!best || distance(i) < distance(*best)) best = i;
    }
    return best;
}

std::vector<RollbackOutcome> undo_with(std::vector<RollbackRecord>& runs, std::size_t from, UndoFolders& folders,
                                       EntryTrust& trust) {
    std::vector<RollbackOutcome> outcomes;
    if (from >= runs.size()) return outcomes;
    for (std::size_t r = runs.size(); r > from; --r) {
        RollbackRecord& run = runs[r - 1];
        const bool copy = run.operation == RunOperation::Copy;
        const KnownRun* record = trust.record_of(r - 1);
        const KnownRun* folders_record = trust.folders_record(r - 1);
        for (std::size_t e = run.entries.size(); e > 0; --e) {
            RollbackEntry& entry = run.entries[e - 1];
            if (entry.status != RollbackStatus::Done && entry.status != RollbackStatus::Planned) continue;
            // On a record's word only where the undo noted it as spent first.
            const bool vouched = trust.may_act(r - 1, e - 1);
            const EntryScope scope{folders.in_force(r - 1, vouched ? folders_record : nullptr), vouched,
                                   record != nullptr && !record->vouches_for(e - 1)};
            Failure failure;
            if (entry.status == RollbackStatus::Done) {
                failure = undo_done(entry, copy, folders, scope);
            } else {
                PlannedUndo planned = undo_planned(entry, copy, folders, scope);
                if (!planned.attempted) {
                    // Nothing to undo: the History then tells the run apart from one still in place.
                    if (planned.in_place) {
                        entry.status = RollbackStatus::RolledBack;
                        entry.error.reset();
                    }
                    continue;
                }
                failure = std::move(planned.failure);
            }
            if (failure && failure->left == LeftBecause::AlreadyBack) {
                entry.status = RollbackStatus::RolledBack;
                entry.error.reset();
                outcomes.push_back(RollbackOutcome{entry, std::nullopt, std::nullopt, LeftBecause::AlreadyBack});
            } else if (failure) {
                entry.error = failure->text;
                outcomes.push_back(RollbackOutcome{entry, std::move(failure->text), std::move(failure->outside),
                                                   failure->left});
            } else {
                entry.status = RollbackStatus::RolledBack;
                entry.error.reset();
                outcomes.push_back(RollbackOutcome{entry, std::nullopt});
            }
        }
    }
    return outcomes;
}

// What an undo of a loaded history did.
struct UndoDone {
    std::vector<RollbackOutcome> outcomes;
    // Why the records of the program's own runs could not be noted as spent, so that none was relied
    // on; nothing when they were, or there were none.
    std::optional<std::string> records_unused;
    // It stopped before changing anything, for that reason (the caller asked it to).
    bool stopped = false;
};

// Says that the undo relied on no record of the program's own runs: the files those runs took out
// of the history's folder or put in, and their copies, were left.
RollbackOutcome records_unused_outcome(const EntryTrust& trust, const OpenedFolder& history) {
    // A memory that cannot be read is held by another writer past the wait, or damaged.
    const std::string_view what_to_do = trust.unread()
                                            ? "close the other Ovik window, then roll back again"
                                            : "make room on the disk or close the other Ovik window, then roll back again";
    const std::string text = fmt::format(
        "{}, so Ovik did not rely on its records of the runs it made into {}: the files they moved out of other "
        "folders were left where they are and their copies kept; {}",
        trust.unwritten().value_or("the project memory could not be written"), display_path(history.path), what_to_do);
    return RollbackOutcome{RollbackEntry{}, text, std::nullopt, LeftBecause::RecordsUnused};
}

// Notes as spent, before anything is acted on, the entries the records of the program's own runs
// vouch for; then settles the copies an earlier undo of the history's folder set aside and did not
// get to delete (set_aside_copies.hpp), whose outcomes lead the list, and undoes the runs from
// `from` on. A note that cannot be written leaves the records unused, or, with `stop_when_unwritten`,
// stops the undo before it changes anything.
UndoDone finish_then_undo(std::vector<RollbackRecord>& runs, std::size_t from, UndoFolders& folders,
                          const UndoScope& scope, bool stop_when_unwritten) {
    EntryTrust trust(folders.history.folder_identity(), runs, scope.known, scope.known_may_be_recorded,
                     scope.recorded_in, scope.spend);
    UndoDone done;
    if (!trust.note_runs_from(from)) {
        done.records_unused = trust.unwritten();
        if (stop_when_unwritten) {
            done.stopped = true;
            return done;
        }
    }
    // The original as an undo of the entry would reach it: where the record lets the undo act.
    CopyProof proof{trust, [&](std::size_t run, const RollbackEntry& entry) {
                        const KnownRun* record = trust.record_of(run);
                        if (record == nullptr || too_long(entry)) return OwnedFd();
                        auto opened = open_original(entry.original_path.path(), entry.new_path.path(), folders,
                                                    folders.in_force(run, trust.folders_record(run)));
                        return opened ? std::move(*opened) : OwnedFd();
                    }};
    done.outcomes = finish_set_aside_copies(folders.history, runs, folders.compare, &proof);
    std::vector<RollbackOutcome> undone = undo_with(runs, from, folders, trust);
    done.outcomes.insert(done.outcomes.end(), std::make_move_iterator(undone.begin()),
                         std::make_move_iterator(undone.end()));
    if (trust.unwritten()) {
        done.records_unused = trust.unwritten();
        done.outcomes.push_back(records_unused_outcome(trust, folders.history));
    }
    return done;
}

// Says that the history could not be saved after the undo: what it brought back is back all the
// same, and the next undo finds it so (undo_done), but until then the history lists it as renamed.
RollbackOutcome history_not_saved(const CoreError& error) {
    return RollbackOutcome{RollbackEntry{},
                           fmt::format("{}; the files brought back are back all the same, and the history lists "
                                       "them as renamed until a rollback of the folder can save it",
                                       error.text()),
                           std::nullopt, LeftBecause::HistoryNotSaved};
}

// Undoes the runs of the history loaded from the held folder, whose lock the caller holds, and saves
// it; the per-run files the save could not remove are told as outcomes of their own. An undo that
// could not record what it did changes nothing where that can be known beforehand: whether the
// history can be replaced is asked first. A save that fails all the same (a full disk) comes back as
// an outcome beside those of the files, which were moved by then. One that stopped
// (finish_then_undo) writes nothing.
CoreResult<UndoDone> undo_and_save(const OpenedFolder& folder, RollbackHistory& history, std::size_t from,
                                   const UndoScope& scope, bool stop_when_unwritten) {
    if (auto writable = check_history_replaceable(folder.fd.get(), history_file_name, folder.path / history_file_name);
        !writable) {
        return std::unexpected(writable.error());
    }
    UndoFolders folders(folder, scope);
    UndoDone done = finish_then_undo(history.runs, from, folders, scope, stop_when_unwritten);
    if (done.stopped) return done;
    std::vector<std::string> kept;
    if (auto saved = save_history(folder, history, &kept); !saved) done.outcomes.push_back(history_not_saved(saved.error()));
    for (const std::string& text : kept) {
        done.outcomes.push_back(RollbackOutcome{RollbackEntry{}, text, std::nullopt, LeftBecause::RunFileKept});
    }
    return done;
}

}  // namespace

std::vector<RollbackOutcome> undo_runs(std::vector<RollbackRecord>& runs, std::size_t from,
                                       const OpenedFolder& history_folder, const UndoScope& scope) {
    UndoFolders folders(history_folder, scope);
    EntryTrust trust(history_folder.folder_identity(), runs, scope.known, scope.known_may_be_recorded,
                     scope.recorded_in, scope.spend);
    trust.note_runs_from(from);
    std::vector<RollbackOutcome> outcomes = undo_with(runs, from, folders, trust);
    if (trust.unwritten()) outcomes.push_back(records_unused_outcome(trust, history_folder));
    return outcomes;
}

CoreResult<std::vector<RollbackOutcome>> rollback_run(const OpenedFolder& folder, std::size_t from,
                                                      const UndoScope& scope) {
    auto lock = lock_history(folder);
    if (!lock) return std::unexpected(lock.error());
    auto history = load_history(folder);
    if (!history) return std::unexpected(history.error());
    auto done = undo_and_save(folder, *history, from, scope, false);
    if (!done) return std::unexpected(done.error());
    return std::move(done->outcomes);
}

CoreResult<std::vector<RollbackOutcome>> rollback_run(const NamedFolder& folder, std::size_t from,
                                                      const UndoScope& scope) {
    auto held = hold_folder(folder);
    if (!held) return std::unexpected(held.error());
    return rollback_run(*held, from, scope);
}

CoreResult<ChosenUndo> rollback_chosen(const NamedFolder& folder, const ChosenRuns& chosen, const UndoScope& scope) {
    auto held = hold_folder(folder);
    if (!held) return std::unexpected(held.error());
    auto lock = lock_history(*held);
    if (!lock) return std::unexpected(lock.error());
    std::string digest;
    auto history = load_history(*held, &digest);
    if (!history) return std::unexpected(history.error());
    // What the user chose is what is undone, or nothing: a history rewritten since the dialog read it
    // (other runs, other folders, the runs in another order), or a point that is not the run the
    // dialog showed there (a copy of a run stands beside it), is shown again instead.
    ChosenUndo result;
    const std::vector<RollbackRecord>& runs = history->runs;
    if (digest != chosen.history_digest || chosen.position >= runs.size() ||
        run_key(runs[chosen.position]) != chosen.from) {
        result.history_changed = true;
        return result;
    }
    auto done = undo_and_save(*held, *history, chosen.position, scope, true);
    if (!done) return std::unexpected(done.error());
    // The dialog relied on the program's records where it showed no folder to allow; without them it
    // is shown again, asking for those folders.
    if (done->stopped) result.records_unused = done->records_unused;
    result.outcomes = std::move(done->outcomes);
    return result;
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
    if (auto writable = check_history_replaceable(held->fd.get(), name, file); !writable) {
        return std::unexpected(writable.error());
    }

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
                return std::unexpected(CoreError::io(
                    fmt::format("the run of {} is no longer recorded in {}: drop its folder again to undo its runs "
                                "from the rollback dialog",
                                from->created_utc, display_path(file))));
            }
            first = *found;
        }
        outcomes = finish_then_undo(history->runs, first, folders, scope, false).outcomes;
        written = readable_history_text(*history);
    } else {
        text->rewind();
        HistoryReadBudget again;
        auto record = record_from_json(*text, again);
        if (text->failure()) return std::unexpected(*text->failure());
        if (!record) return std::unexpected(record.error());
        std::vector<RollbackRecord> runs{std::move(*record)};
        outcomes = finish_then_undo(runs, 0, folders, scope, false).outcomes;
        written = readable_record_text(runs.front());
    }
    if (!written) {
        outcomes.push_back(history_not_saved(written.error()));
    } else if (auto saved = write_history_text(held->fd.get(), name, file, *written); !saved) {
        outcomes.push_back(history_not_saved(saved.error()));
    }
    return outcomes;
}

}  // namespace ovik
