#include "process_run.hpp"

#include <stdexcept>

#include "pipeline/perform_run.hpp"
#include "test_support/mxf_records.hpp"

namespace ovik::testing {

ProcessedRun process_run(const std::filesystem::path& folder, const std::vector<RenameOp>& operations,
                         RunOperation operation) {
    auto performed = testing::perform_run_in(folder, operations, operation);
    if (!performed) throw std::runtime_error(performed.error().text());
    ProcessedRun result;
    result.rollback_file = performed->rollback_file;
    for (const auto& failed : performed->failed) result.failures.push_back(failed.second);
    result.problems = std::move(performed->problems);
    result.run = std::move(performed->run);
    result.known = std::move(performed->known);
    return result;
}

}  // namespace ovik::testing
