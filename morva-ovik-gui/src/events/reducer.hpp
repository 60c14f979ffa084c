#pragma once

// Applying job events to the application state, one event per write, in arrival order.

#include <string>
#include <vector>

#include "events/job_event.hpp"
#include "memory/mod.hpp"
#include "naming/mod.hpp"
#include "state/app_state.hpp"

namespace ovik {

void apply_job_event(AppStore& store, JobEvent event);

// The same, inside a write the caller holds.
void reduce_job_event(AppState& state, JobEvent event);

// Applies every event queued now, in arrival order, each under a write of its own; returns how
// many. The job-event loop calls it whenever the channel wakes it.
std::size_t drain_job_events(AppStore& store, JobReceiver& receiver);

// The job-event loop for a thread that may wait: applies events as they arrive, in order, until
// every sender is gone and nothing is left. A UI loop drains instead, when the channel wakes it.
void run_job_event_loop(AppStore& store, JobReceiver& receiver);

std::vector<EssenceGapRow> essence_gap_rows(const std::vector<EssenceGap>& gaps);

// "{names}|{letters}": the scan's package names and the letters of their video tracks, each sorted,
// without repeats and joined by ",".
std::string media_signature(const ScanOutput& scan);

// Remembers the folder for the project and closes the connection.
void remember_run_folder(const std::string& project, const std::filesystem::path& folder, MemoryConnection connection);

// The step after a stored scan that opens the dialogs the scan calls for (events/after_scan_dialogs).
void open_after_scan_dialogs(AppState& state, JobId job_id);

}  // namespace ovik
