#pragma once

// The start-up state and the current project: loading a project's stored settings into the working
// copy, making another project current, and storing the working copy. Each step reaches the
// project memory through the context it is given, on a connection of its own. A failure of the
// memory leaves the state as described and is never shown to the user, but it is logged: a read
// that fails is no empty project memory, and a write that fails is no write.

#include <optional>
#include <string>
#include <vector>

#include "events/effects.hpp"
#include "state/app_state.hpp"

namespace ovik {

// The state at start: the "_default" row's settings, then the last project when it still exists.
AppState load_initial_state(const EffectContext& context);

// Loads the project's row into the working copy. Without a row, the naming fields come from the
// "_default" row (or the built-in ones) and the rest carries over. When the row cannot be read
// (the memory cannot be opened, or the read fails), the working copy stays as it is and the
// project is marked so that nothing overwrites its row.
void apply_project_settings(AppState& state, const std::string& project, const EffectContext& context);

// Makes the project current (none: the default project), drops the loaded history, loads its
// settings and remembers it as the last project. The current project again changes nothing.
void select_project(AppState& state, const std::optional<std::string>& project, const EffectContext& context);

// Stores the working copy as the project's row, unless that row could not be read.
void save_project(const AppState& state, const std::string& project, const EffectContext& context);

// save_project under the current project's name, or "_default".
void save_current_project(const AppState& state, const EffectContext& context);

// The stored project names; empty when they cannot be read.
std::vector<std::string> read_project_names(const EffectContext& context);

// Refreshes the open project dialog's list of project names.
void list_projects(AppState& state, const EffectContext& context);

}  // namespace ovik
