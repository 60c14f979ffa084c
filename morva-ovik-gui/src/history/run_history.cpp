/*
 * Flattens the rollback histories of several folders into one list of runs, newest first. Each
 * run's entries are counted by status, and those counts supply both its numbers and its outcome.
 * The stable sort keeps runs with the same time in folder order.
 */
#include "history/run_history.hpp"

#include <algorithm>

#include "rollback/history_files.hpp"
#include "rollback/run_entries.hpp"

namespace ovik {
namespace {

std::string outcome_of(const RollbackRecord& run, std::size_t failed) {
    const bool all_rolled_back = std::ranges::all_of(
        run.entries, [](const RollbackEntry& entry) { return entry.status == RollbackStatus::RolledBack; });
    // Needs every entry rolled back: 2 rolled back and 1 failed reads Failed, 2 rolled back and 1
    // done reads Done. A run without entries also ends here.
    if (all_rolled_back) return "RolledBack";
    return failed > 0 ? "Failed" : "Done";
}

}  // namespace

std::vector<HistoryEntry> collect_run_history(const std::vector<std::filesystem::path>& folders) {
    std::vector<HistoryEntry> entries;
    for (const auto& folder : folders) {
        auto history = load_history(folder);
        // A folder whose history cannot be loaded is left out, and the others are still listed.
        if (!history) continue;
        for (const auto& run : history->runs) {
            const auto done = count_entries(run, RollbackStatus::Done);
            const auto failed = count_entries(run, RollbackStatus::Failed);
            entries.push_back(HistoryEntry{folder, run.created_utc, run.operation, outcome_of(run, failed),
                                           run.entries.size(), done, failed});
        }
    }
    // std::string compares as unsigned bytes, so this is UTF-8 byte order.
    std::ranges::stable_sort(entries, [](const HistoryEntry& a, const HistoryEntry& b) { return a.created_utc > b.created_utc; });
    return entries;
}

}  // namespace ovik
