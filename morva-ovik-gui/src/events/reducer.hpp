#pragma once

// Applying job events to the application state, one event per write, in arrival order.
//
// reduce_job_event is the reducer: it changes the state and returns what else should happen as
// effects, and does no I/O itself. apply_job_event runs it: it reads what the reducer's new-media
// check needs from the project memory, takes the write, reduces, and carries out the effects.
// The effects run once the reducer has returned but before the write is released, because the
// release tells the listeners, and one of them may start the history job, which reads the run
// folders that the effects remember: the history must list the run that has just finished.

#include <cstddef>
#include <vector>

#include "events/after_scan_dialogs.hpp"
#include "events/effects.hpp"
#include "events/job_event.hpp"
#include "state/app_state.hpp"

namespace ovik {

// Applies one event under one write of the store, with the project memory reached through the
// context.
void apply_job_event(AppStore& store, JobEvent event, const EffectContext& context = {});

// The reducer, inside a write the caller holds: the lookup is what a finished scan's new-media
// check reads from the project memory.
std::vector<Effect> reduce_job_event(AppState& state, JobEvent event, const NewMediaLookup& lookup = {});

// Applies every event queued now, in arrival order, each under a write of its own; returns how
// many. The job-event loop calls it whenever the channel wakes it.
std::size_t drain_job_events(AppStore& store, JobReceiver& receiver, const EffectContext& context = {});

// The job-event loop for a thread that may wait: applies events as they arrive, in order, until
// every sender is gone and nothing is left. A UI loop drains instead, when the channel wakes it.
void run_job_event_loop(AppStore& store, JobReceiver& receiver, const EffectContext& context = {});

}  // namespace ovik
