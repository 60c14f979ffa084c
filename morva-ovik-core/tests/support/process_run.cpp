#include "process_run.hpp"

#include <stdexcept>

#include "pipeline/apply_operation.hpp"
#include "rollback/history_files.hpp"
#include "rollback/history_lock.hpp"
#include "rollback/run_entries.hpp"

namespace ovik::testing {

ProcessedRun process_run(const std::filesystem::path& folder, const std::vector<RenameOp>& operations,
                         const std::string& operation) {
    auto lock = lock_history(folder);
    if (!lock) throw std::runtime_error(lock.error().text());
    std::vector<PathPair> pairs;
    for (const RenameOp& op : operations) pairs.emplace_back(op.file.path, op.target);
    auto recorded = record_run(folder, pairs, operation);
    if (!recorded) throw std::runtime_error(recorded.error().text());
    auto history = load_history(folder);
    if (!history || history->runs.empty()) throw std::runtime_error("history not readable after recording");
    ProcessedRun result;
    result.rollback_file = *recorded;
    RollbackRecord& run = history->runs.back();
    for (const RenameOp& op : operations) {
        auto applied = apply_operation(op.file.path, op.target, operation);
        std::optional<std::string> error;
        if (!applied) {
            error = applied.error().text;
            result.failures.push_back(*error);
        }
        mark_entry(run, op.file.path, op.target, error);
    }
    if (auto saved = save_history(folder, *history); !saved) throw std::runtime_error(saved.error().text());
    result.problems = verify_run(run);
    result.run = run;
    return result;
}

}  // namespace ovik::testing
