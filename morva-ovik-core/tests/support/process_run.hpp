#pragma once

// Drives one copy or move run through perform_run, as the process job does; a run that cannot start
// throws.

#include <filesystem>
#include <string>
#include <vector>

#include "pipeline/rename_op.hpp"
#include "rollback/known_runs.hpp"
#include "rollback/records.hpp"
#include "rollback/undo.hpp"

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

// An undo scope in which the program vouches for the run it made, as the card hands it over.
UndoScope own_run(const ProcessedRun& run);

// An undo scope in which the program vouches for every run the folder's history holds now, as if it
// had recorded each of them itself, holding `folders` besides the history's own (where the
// originals of its copies lie, say): for tests of what an undo does by its own records' word, with
// histories written by hand. Throws when the history cannot be read.
UndoScope vouched_for_every_run(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& folders = {});
// The same for runs held in memory, read from the history of `history_folder`.
UndoScope vouched_for(const OpenedFolder& history_folder, const std::vector<RollbackRecord>& runs,
                      const std::vector<std::filesystem::path>& folders = {});

}  // namespace ovik::testing
