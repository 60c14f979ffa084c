#pragma once

// A folder's rename history as the rollback dialog offers it.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "rollback/known_runs.hpp"
#include "state/dialog_records.hpp"

namespace ovik {

// One point per recorded run, the first chosen; none when the folder holds no recorded run or cannot
// be listed. The folder is opened once and must be the folder its identity names (the one the job
// kept when it was added): one that is not any more comes with the reason, no point and nothing
// chosen, and so does a folder whose rollback files cannot be read. `known` reads the records of
// the runs this program made in the folder: the points list, for the entries no record vouches
// for, the folders outside the history's own that their undo would change.
std::optional<RollbackFolder> rollback_points_of_folder(const NamedFolder& folder, const KnownRunsReader& known = {});

// The folders that have rename history, or a history that cannot be read, in the given order.
std::vector<RollbackFolder> collect_rollback_folders(const std::vector<NamedFolder>& folders,
                                                     const KnownRunsReader& known = {});

// The job's folders with the identities it kept when they were added.
std::vector<NamedFolder> named_folders_of(const SourceJob& job);

// The outside folders of the runs the folder's choice would undo (the chosen point and every later
// one), each once with the files of all those runs, sorted by path; none when nothing is chosen.
std::vector<OutsideFolder> outside_folders_of(const RollbackFolder& folder);

// The folders of `outside_folders_of` that the user allowed and that may be allowed, as the undo is
// to hold them: each that folder alone, with the identity the dialog read.
std::vector<NamedFolder> allowed_folders_of(const RollbackFolder& folder);

// What the dialog showed of the folder and the user chose there, for the undo: nothing when nothing
// is chosen.
std::optional<ChosenRuns> chosen_runs_of(const RollbackFolder& folder);

// Why a folder cannot be allowed, as the dialog says it.
std::string_view not_allowable_text(NotAllowable why);

}  // namespace ovik
