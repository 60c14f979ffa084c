#pragma once

// The rollback dialog's actions: it offers the rename history of a waiting job's folders before the
// job is scanned.

#include <cstddef>
#include <optional>
#include <vector>

#include "actions/controller.hpp"
#include "rollback/known_runs.hpp"
#include "state/app_state.hpp"

namespace ovik {

// Closes the dialog and opens it for the next waiting job that still has rename history. The
// waiting jobs passed over on the way that still exist no longer wait for a dialog: they are set to
// Analyzing and their numbers appended to `passed_over`, for the caller to start their scans once
// the state is released.
// `known` reads the runs this program recorded, for the next dialog's points.
std::optional<RollbackDialogState> take_rollback_dialog(AppState& state, std::vector<JobId>& passed_over,
                                                        const KnownRunsReader& known = {});
void skip_rollback(Controller& controller);   // "Continue"
void start_rollback(Controller& controller);  // "Roll Back"
void on_pick_rollback_point(AppStore& store, std::size_t folder_index, std::size_t run_index);
void on_pick_no_rollback(AppStore& store, std::size_t folder_index);
// Allows the rollback to change one outside folder of the folder's chosen runs, or no longer allows
// it (rollback_points.hpp); a folder that is no outside folder of the choice changes nothing.
void on_toggle_outside_folder(AppStore& store, std::size_t folder_index, const std::filesystem::path& outside);

}  // namespace ovik
