#pragma once

// The program's own runs (rollback/known_runs.hpp) in the project memory, reached through the one
// context: a run is recorded as it starts, the rollback dialog and the undo read them back, and the
// undo notes which entries it brought back.

#include "events/effects.hpp"
#include "rollback/known_runs.hpp"

namespace ovik {

// Reads the records of the given runs of a history folder; a memory that cannot be read is logged
// and gives none, so that those runs are then treated as a history from elsewhere.
KnownRunsReader known_runs_reader(const EffectContext& context);

// Notes in a run's record the entries an undo brought back; a failure is logged (the record then
// still vouches for them, as it did before the undo).
KnownRunSpender known_runs_spender(const EffectContext& context);

// Records a run before its first file moves; a failure is logged, and the run's undo then asks the
// user before it changes any folder outside the run folder.
void record_known_run(const EffectContext& context, const KnownRun& run);

}  // namespace ovik
