/*
 * Flattens the outcome of a run into a plain result for tests and builds the undo scopes that
 * vouch for runs. A scope comes either from what the run itself returned or from records paired
 * with folder identities read afresh.
 */
#include "process_run.hpp"

#include <stdexcept>

#include "pipeline/perform_run.hpp"
#include "rollback/history_files.hpp"
#include "test_support/mxf_records.hpp"

namespace ovik::testing {

ProcessedRun process_run(const std::filesystem::path& folder, const std::vector<RenameOp>& operations,
                         RunOperation operation) {
    auto performed = testing::perform_run_in(folder, operations, operation);
    if (!performed) throw std::runtime_error(performed.error().text());
    ProcessedRun result;
    result.rollback_file = performed->rollback_file;
    // Keeps the error of each pair and drops its first half; a failed file does not throw here.
    for (const auto& failed : performed->failed) result.failures.push_back(failed.second);
    result.problems = std::move(performed->problems);
    result.run = std::move(performed->run);
    result.known = std::move(performed->known);
    return result;
}

UndoScope own_run(const ProcessedRun& run) { return UndoScope{.known = {run.known}}; }

UndoScope vouched_for(const OpenedFolder& history_folder, const std::vector<RollbackRecord>& runs,
                      const std::vector<std::filesystem::path>& folders) {
    std::vector<NamedFolder> held;
    // Identities are read during this call, so the folders must already stand as the test wants
    // them vouched for.
    for (const auto& folder : folders) held.emplace_back(folder, identity_of(folder));
    UndoScope scope;
    // The index goes along with its record, so reordering or filtering `runs` changes what is
    // vouched for.
    for (std::size_t i = 0; i < runs.size(); ++i) scope.known.push_back(known_run_of(history_folder, runs[i], i, held));
    return scope;
}

UndoScope vouched_for_every_run(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& folders) {
    auto held = hold_folder(folder);
    if (!held) throw std::runtime_error(held.error().text());
    auto history = load_history(*held);
    if (!history) throw std::runtime_error(history.error().text());
    return vouched_for(*held, history->runs, folders);
}

}  // namespace ovik::testing
