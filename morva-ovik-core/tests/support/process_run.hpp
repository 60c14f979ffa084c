#pragma once

// Drives one copy or move run through perform_run, as the process job does; a run that cannot start
// throws.

#include <filesystem>
#include <string>
#include <vector>

#include "pipeline/rename_op.hpp"
#include "rollback/known_runs.hpp"
#include "rollback/records.hpp"

namespace ovik::testing {

struct ProcessedRun {
    std::filesystem::path rollback_file;
    std::vector<std::string> failures;  // the operation error of each failed file, in plan order
    std::vector<std::string> problems;  // what the check after the run found
    RollbackRecord run;                 // the run as saved
    KnownRun known;                     // what the program keeps of the run
};

ProcessedRun process_run(const std::filesystem::path& folder, const std::vector<RenameOp>& operations,
                         RunOperation operation);

}  // namespace ovik::testing
