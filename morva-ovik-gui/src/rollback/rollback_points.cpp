#include "rollback/rollback_points.hpp"

#include "pipeline/path_text.hpp"
#include "rollback/history_files.hpp"
#include "rollback/run_entries.hpp"
#include "state/display.hpp"

namespace ovik {
namespace {

RollbackPoint point_of(const RollbackRecord& run) {
    RollbackPoint point;
    point.created_utc = run.created_utc;
    point.operation = run.operation;
    if (!run.entries.empty()) {
        point.example_before = last_component_text(run.entries.front().original_path.path());
        point.example_after = last_component_text(run.entries.front().new_path.path());
    }
    point.files = run.entries.size();
    point.undoable = count_entries(run, RollbackStatus::Done);
    return point;
}

}  // namespace

std::optional<RollbackFolder> rollback_points_of_folder(const std::filesystem::path& folder) {
    // A folder that cannot be listed has no history to speak of (its scan finds nothing either); one
    // whose rollback files cannot be read must not pass for a folder without history.
    // Held once: the points shown are those of the folder whose identity the undo then insists on.
    const auto held = hold_folder(folder);
    if (!held) return std::nullopt;
    const auto files = list_rollback_files(*held);
    if (!files || files->empty()) return std::nullopt;
    auto history = load_history(*held);
    if (!history) return RollbackFolder{std::nullopt, folder, {}, history.error().text(), held->folder_identity()};
    if (history->runs.empty()) return std::nullopt;
    RollbackFolder result;
    result.chosen = 0;
    result.folder = folder;
    result.identity = held->folder_identity();
    result.points.reserve(history->runs.size());
    for (const auto& run : history->runs) result.points.push_back(point_of(run));
    return result;
}

std::vector<RollbackFolder> collect_rollback_folders(const std::vector<std::filesystem::path>& folders) {
    std::vector<RollbackFolder> result;
    for (const auto& folder : folders) {
        if (auto points = rollback_points_of_folder(folder)) result.push_back(std::move(*points));
    }
    return result;
}

}  // namespace ovik
