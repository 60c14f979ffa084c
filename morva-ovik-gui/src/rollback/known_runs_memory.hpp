#pragma once

// The program's own runs (rollback/known_runs.hpp) in the project memory, reached through the one
// context: a run is recorded as it starts, and the rollback dialog and the undo read them back.

#include "events/effects.hpp"
#include "rollback/known_runs.hpp"

namespace ovik {

// Reads the runs recorded for a history folder; a memory that cannot be read is logged and gives
// none, so that those runs are then treated as a history from elsewhere.
KnownRunsReader known_runs_reader(const EffectContext& context);

// Records a run before its first file moves; a failure is logged, and the run's undo then asks the
// user before it changes any folder outside the run folder.
void record_known_run(const EffectContext& context, const KnownRun& run);

}  // namespace ovik
