#include "rollback/rollback_points.hpp"

#include <algorithm>
#include <map>

#include "pipeline/path_text.hpp"
#include "rollback/history_files.hpp"
#include "rollback/run_entries.hpp"
#include "state/display.hpp"

namespace ovik {
namespace {

// The folders outside the history's folder that undoing the run would move files back into or out
// of. Copies are only ever deleted inside the history's folder, so a copy run has none; entries that
// an undo passes over (Failed, RolledBack) count for nothing.
std::vector<OutsideFolder> outside_of(const OpenedFolder& history, const RollbackRecord& run) {
    if (run.operation == RunOperation::Copy) return {};
    std::map<std::filesystem::path, std::uint64_t> files;
    for (const RollbackEntry& entry : run.entries) {
        if (entry.status != RollbackStatus::Done && entry.status != RollbackStatus::Planned) continue;
        std::filesystem::path seen;
        for (const StoredPath* path : {&entry.original_path, &entry.new_path}) {
            if (written_below(history, path->path())) continue;
            std::filesystem::path folder = folder_of(path->path());
            if (folder == seen) continue;  // a rename within one outside folder counts once
            ++files[folder];
            seen = std::move(folder);
        }
    }
    std::vector<OutsideFolder> outside;
    outside.reserve(files.size());
    for (auto& [folder, count] : files) outside.push_back(OutsideFolder{folder, identity_of(folder), count});
    return outside;
}

RollbackPoint point_of(const RollbackRecord& run, const OpenedFolder& history, bool known) {
    RollbackPoint point;
    point.created_utc = run.created_utc;
    point.operation = run.operation;
    if (!run.entries.empty()) {
        point.example_before = last_component_text(run.entries.front().original_path.path());
        point.example_after = last_component_text(run.entries.front().new_path.path());
    }
    point.files = run.entries.size();
    point.undoable = count_entries(run, RollbackStatus::Done);
    if (!known) point.outside = outside_of(history, run);
    return point;
}

}  // namespace

std::optional<RollbackFolder> rollback_points_of_folder(const std::filesystem::path& folder,
                                                        const KnownRunsReader& known) {
    // Held once: the points shown are those of the folder whose identity the undo then insists on.
    const auto held = hold_folder(folder);
    if (!held) return std::nullopt;
    // A folder that cannot be listed has no history to speak of (its scan finds nothing either); one
    // whose rollback files cannot be read must not pass for a folder without history.
    const auto files = list_rollback_files(*held);
    if (!files || files->empty()) return std::nullopt;
    auto history = load_history(*held);
    if (!history) return RollbackFolder{std::nullopt, folder, {}, history.error().text(), held->folder_identity()};
    if (history->runs.empty()) return std::nullopt;
    const std::vector<KnownRun> recorded = known ? known(held->folder_identity()) : std::vector<KnownRun>{};
    RollbackFolder result;
    result.chosen = 0;
    result.folder = folder;
    result.identity = held->folder_identity();
    result.points.reserve(history->runs.size());
    for (const auto& run : history->runs) {
        const bool is_known = std::ranges::any_of(
            recorded, [&](const KnownRun& k) { return is_known_run(k, held->folder_identity(), run); });
        result.points.push_back(point_of(run, *held, is_known));
    }
    return result;
}

std::vector<RollbackFolder> collect_rollback_folders(const std::vector<std::filesystem::path>& folders,
                                                     const KnownRunsReader& known) {
    std::vector<RollbackFolder> result;
    for (const auto& folder : folders) {
        if (auto points = rollback_points_of_folder(folder, known)) result.push_back(std::move(*points));
    }
    return result;
}

std::vector<OutsideFolder> outside_folders_of(const RollbackFolder& folder) {
    if (!folder.chosen) return {};
    std::map<std::filesystem::path, OutsideFolder> merged;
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
        if (std::ranges::find(folder.allowed, outside.folder) != folder.allowed.end()) {
            allowed.emplace_back(outside.folder, outside.identity);
        }
    }
    return allowed;
}

}  // namespace ovik
