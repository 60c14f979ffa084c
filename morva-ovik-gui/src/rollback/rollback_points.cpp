#include "rollback/rollback_points.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>


#include "pipeline/path_text.hpp"
#include "posix/folder_places.hpp"
#include "rollback/history_files.hpp"
#include "rollback/run_entries.hpp"
#include "state/display.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;

// Where the folder of an entry's path stands for the dialog, found once per folder: in the
// history's own tree, where the undo acts without asking (nothing to show); or an outside folder the
// user may allow, or one no one may (reached through a link or "..", missing, no folder), which is
// shown with its files so that what stays where it is is never a surprise.
class OutsideFinder {
public:
    explicit OutsideFinder(const OpenedFolder& history) { places_.add_held_tree(history); }

    const std::optional<OutsideFolder>& folder_of_path(const StoredPath& stored) {
        // Such a path names nothing, and taking it apart (a std::filesystem::path splits its text as
        // it is made) would cost what a hostile history wants it to cost.
        if (stored.native().size() > max_path_length) return too_long_;
        const fs::path folder = folder_of(stored.path());
        auto [at, added] = seen_.try_emplace(folder.native());
        if (added) at->second = find(folder);
        return at->second;
    }

private:
    std::optional<OutsideFolder> find(const fs::path& folder) {
        // Found as the undo finds it: in the history's own tree the undo acts without asking, but
        // never through a link or "..".
        const auto place = places_.folder_place(folder);
        if (place) return std::nullopt;
        if (place.error().why == NoPlaceWhy::ThroughLink) return OutsideFolder{folder, std::nullopt, 0, NotAllowable::ThroughLink};
        if (place.error().why != NoPlaceWhy::Outside) return std::nullopt;  // below it, where the undo says why
        if (!folder.is_absolute()) return OutsideFolder{folder, std::nullopt, 0, NotAllowable::ThroughLink};
        auto opened = open_folder_without_links(folder);
        if (!opened) {
            const NotAllowable why = opened.error() == ELOOP    ? NotAllowable::ThroughLink
                                     : opened.error() == ENOTDIR ? NotAllowable::NotAFolder
                                                                 : NotAllowable::Missing;
            return OutsideFolder{folder, std::nullopt, 0, why};
        }
        const auto identity = identity_of_fd(opened->get());
        if (!identity) return OutsideFolder{folder, std::nullopt, 0, NotAllowable::Missing};
        return OutsideFolder{folder, identity, 0, std::nullopt};
    }

    FolderPlaces places_;
    std::map<std::string, std::optional<OutsideFolder>> seen_;
    std::optional<OutsideFolder> too_long_ =
        OutsideFolder{"(a path longer than the system allows)", std::nullopt, 0, NotAllowable::TooLong};
};

// Whether something has a name, links not followed, looked up in its folder's listing, read once per
// folder: a history of 25 runs of 10,000 files would otherwise cost a quarter of a million path
// lookups on the UI thread (BM_RollbackPointsOf25RunsOf10000Files). A folder that does not exist
// names nothing; one that cannot be listed, or whose listing would be too long to keep, is asked
// name by name. Only counted here: the undo looks again where it acts.
class NamesOnDisk {
public:
    bool named(const StoredPath& path) {
        const std::string& text = path.native();
        if (text.size() > max_path_length) return false;
        const std::size_t slash = text.rfind('/');
        if (slash == std::string::npos || slash + 1 == text.size()) return looked_up(text);
        const std::string_view folder = std::string_view(text).substr(0, slash == 0 ? 1 : slash);
        // A run's entries come a folder at a time.
        if (last_ == listings_.end() || last_->first != folder) {
            last_ = listings_.find(folder);
            if (last_ == listings_.end()) {
                last_ = listings_.emplace(std::string(folder), listing_of(std::string(folder))).first;
            }
        }
        if (!last_->second) return looked_up(text);
        return last_->second->contains(std::string_view(text).substr(slash + 1));
    }

private:
    // Names of a listing past which the folder is asked name by name instead.
    static constexpr std::size_t max_listed = 200'000;

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using Names = std::unordered_set<std::string, Hash, std::equal_to<>>;

    static std::optional<Names> listing_of(const std::string& folder) {
        const OwnedFd opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!opened.is_open()) {
            const int error = errno;
            const bool none = error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENAMETOOLONG;
            return none ? std::optional<Names>(Names{}) : std::nullopt;
        }
        Names names;
        bool whole = true;
        const int error = list_folder(opened.get(), [&](const char* name) {
            if (names.size() < max_listed) names.emplace(name);
            else whole = false;
        });
        if (error != 0 || !whole) return std::nullopt;
        return names;
    }

    static bool looked_up(const std::string& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0;
    }

    using Listings = std::unordered_map<std::string, std::optional<Names>, Hash, std::equal_to<>>;
    Listings listings_;
    Listings::iterator last_ = listings_.end();
};

// Which entries an undo of the run attempts: the Done ones, but for those already back (nothing at
// the new name, a file at the original one: an undo that could not save the history, or was
// stopped, brought them back), and the Planned ones a stopped run left whose file is at its new name.
std::vector<bool> attempted_entries(const RollbackRecord& run, NamesOnDisk& disk) {
    std::vector<bool> attempted(run.entries.size(), false);
    for (std::size_t e = 0; e < run.entries.size(); ++e) {
        const RollbackEntry& entry = run.entries[e];
        if (entry.status == RollbackStatus::Done) {
            attempted[e] = entry.new_path.native() == entry.original_path.native() || disk.named(entry.new_path) ||
                           !disk.named(entry.original_path);
        } else if (entry.status == RollbackStatus::Planned) {
            attempted[e] = entry.new_path.native() != entry.original_path.native() && disk.named(entry.new_path);
        }
    }
    return attempted;
}

// The folders outside the history's own tree that undoing the run's entries would move files back
// into or out of, for the entries the undo attempts that no record of the program's vouches for.
// Copies are only ever deleted inside the history's folder, so a copy run has none.
std::vector<OutsideFolder> outside_of(OutsideFinder& finder, const RollbackRecord& run, const std::vector<bool>& attempted,
                                      const KnownRun* record) {
    if (run.operation == RunOperation::Copy) return {};
    std::map<fs::path, OutsideFolder> files;
    for (std::size_t e = 0; e < run.entries.size(); ++e) {
        const RollbackEntry& entry = run.entries[e];
        if (!attempted[e]) continue;
        // As the undo acts: only a record that can prove its folders lets it into them unasked.
        if (record != nullptr && record->vouches_for(e) && proves_its_folders(*record)) continue;
        std::optional<fs::path> seen;
        for (const StoredPath* path : {&entry.original_path, &entry.new_path}) {
            const auto& outside = finder.folder_of_path(*path);
            if (!outside || outside->folder == seen) continue;  // a rename within one folder counts once
            auto [at, added] = files.try_emplace(outside->folder, *outside);
            ++at->second.files;
            seen = outside->folder;
        }
    }
    std::vector<OutsideFolder> outside;
    outside.reserve(files.size());
    for (auto& [folder, counted] : files) outside.push_back(std::move(counted));
    return outside;
}

RollbackPoint point_of(const RollbackRecord& run, const RunKey& key, OutsideFinder& finder, NamesOnDisk& disk,
                       const KnownRun* record) {
    RollbackPoint point;
    point.created_utc = run.created_utc;
    point.operation = run.operation;
    if (!run.entries.empty()) {
        point.example_before = last_component_of_text(run.entries.front().original_path.native());
        point.example_after = last_component_of_text(run.entries.front().new_path.native());
    }
    point.files = run.entries.size();
    const std::vector<bool> attempted = attempted_entries(run, disk);
    point.undoable = static_cast<std::uint64_t>(std::ranges::count(attempted, true));
    point.outside = outside_of(finder, run, attempted, record);
    point.digest = key.digest;
    return point;
}

}  // namespace

std::optional<RollbackFolder> rollback_points_of_folder(const NamedFolder& folder, const KnownRunsReader& known) {
    // Held once: the points shown are those of the folder whose identity the undo then insists on.
    const auto held = hold_folder(NamedFolder(folder.path));
    if (!held) return std::nullopt;
    if (folder.identity && held->folder_identity() != *folder.identity) {
        return RollbackFolder{std::nullopt, folder.path, {}, folder_swapped(folder.path).text(), folder.identity, {}, {}};
    }
    // A folder that cannot be listed has no history to speak of (its scan finds nothing either); one
    // whose rollback files cannot be read must not pass for a folder without history.
    const auto files = list_rollback_files(*held);
    if (!files || files->empty()) return std::nullopt;
    std::string digest;
    auto history = load_history(*held, &digest);
    if (!history) return RollbackFolder{std::nullopt, folder.path, {}, history.error().text(), held->folder_identity()};
    if (history->runs.empty()) return std::nullopt;
    std::vector<RunKey> keys;
    keys.reserve(history->runs.size());
    for (const RollbackRecord& run : history->runs) keys.push_back(run_key(run));
    // A memory that cannot be read vouches for nothing: the dialog then asks for every folder.
    auto read = known ? known(held->folder_identity(), keys) : CoreResult<std::vector<KnownRun>>{};
    const std::vector<KnownRun> recorded = read ? std::move(*read) : std::vector<KnownRun>{};
    // As the undo gives them: a record vouches for one run, never also for a copy of it.
    std::vector<std::size_t> positions(keys.size());
    for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = i;
    const std::vector<const KnownRun*> records = records_of_runs(held->folder_identity(), positions, keys, recorded);
    RollbackFolder result;
    result.chosen = 0;
    result.folder = folder.path;
    result.identity = held->folder_identity();
    result.history_digest = std::move(digest);
    result.points.reserve(history->runs.size());
    OutsideFinder finder(*held);
    NamesOnDisk disk;
    for (std::size_t i = 0; i < history->runs.size(); ++i) {
        result.points.push_back(point_of(history->runs[i], keys[i], finder, disk, records[i]));
    }
    return result;
}

std::vector<RollbackFolder> collect_rollback_folders(const std::vector<NamedFolder>& folders,
                                                     const KnownRunsReader& known) {
    std::vector<RollbackFolder> result;
    for (const auto& folder : folders) {
        if (auto points = rollback_points_of_folder(folder, known)) result.push_back(std::move(*points));
    }
    return result;
}

std::vector<NamedFolder> named_folders_of(const SourceJob& job) {
    std::vector<NamedFolder> named;
    named.reserve(job.folders.size());
    for (std::size_t i = 0; i < job.folders.size(); ++i) {
        // A folder that was none when the job was added has no identity to insist on; it holds no
        // history then either, unless one appears meanwhile, which is then read as found.
        named.emplace_back(job.folders[i], i < job.folder_identities.size() ? job.folder_identities[i] : std::nullopt);
    }
    return named;
}

std::vector<OutsideFolder> outside_folders_of(const RollbackFolder& folder) {
    if (!folder.chosen) return {};
    std::map<fs::path, OutsideFolder> merged;
    for (std::size_t i = *folder.chosen; i < folder.points.size(); ++i) {
        for (const OutsideFolder& outside : folder.points[i].outside) {
            auto [at, added] = merged.try_emplace(outside.folder, outside);
            if (!added) at->second.files += outside.files;
        }
    }
    std::vector<OutsideFolder> all;
    all.reserve(merged.size());
    for (auto& [path, outside] : merged) all.push_back(std::move(outside));
    return all;
}

std::vector<NamedFolder> allowed_folders_of(const RollbackFolder& folder) {
    std::vector<NamedFolder> allowed;
    for (const OutsideFolder& outside : outside_folders_of(folder)) {
        if (outside.refused || !outside.identity) continue;
        if (std::ranges::find(folder.allowed, outside.folder) != folder.allowed.end()) {
            allowed.emplace_back(outside.folder, outside.identity);
        }
    }
    return allowed;
}

std::optional<ChosenRuns> chosen_runs_of(const RollbackFolder& folder) {
    if (!folder.chosen || *folder.chosen >= folder.points.size()) return std::nullopt;
    const RollbackPoint& point = folder.points[*folder.chosen];
    return ChosenRuns{folder.history_digest, RunKey{point.created_utc, point.digest}, *folder.chosen};
}

std::string_view not_allowable_text(NotAllowable why) {
    switch (why) {
        case NotAllowable::ThroughLink: return "it is reached through a link or \"..\", which a rollback never follows";
        case NotAllowable::Missing: return "it did not exist when this history was read";
        case NotAllowable::NotAFolder: return "it was no folder when this history was read";
        case NotAllowable::TooLong: return "their paths are longer than the system allows a path to be";
    }
    return "";
}

}  // namespace ovik
