#pragma once

// The program's own runs (rollback/known_runs.hpp) in the project memory, reached through the one
// context: a run is recorded as it starts, the rollback dialog and the undo read them back, and the
// undo notes which entries it brought back.

#include "events/effects.hpp"
#include "rollback/known_runs.hpp"

namespace ovik {

// Reads the records of the given runs of a history folder; a memory that cannot be read is logged
// and says why: the dialog then treats those runs as a history from elsewhere, and the card does not
// rely on the run it holds in hand, whose record the memory may hold.
KnownRunsReader known_runs_reader(const EffectContext& context);

// Notes in the runs' records, in one write and before the undo acts on them, the entries an undo is
// bringing back; a failure is logged and returned, and the undo then relies on none of the records.
KnownRunSpender known_runs_spender(const EffectContext& context);

// Records a run before its first file moves: true when the memory kept it. A failure is logged; the
// card holds the run in hand for its own undo all the same (RunReport::known_run), while an undo from
// the rollback dialog asks the user before it changes any folder outside the run folder.
bool record_known_run(const EffectContext& context, const KnownRun& run);

}  // namespace ovik
