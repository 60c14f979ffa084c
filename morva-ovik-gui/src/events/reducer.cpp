/*
 * Turns messages from the job threads into state changes, with one handler for each event type.
 * Draining and the waiting loop both feed apply_job_event, which gathers the lookup, opens the
 * write, reduces the event and carries out the effects. Handlers find the job by its id and accept
 * that it may be gone, since a card can be removed while its work still runs. They receive the
 * event by reference and move its contents out, so an event can be reduced only once.
 */
#include "events/reducer.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "events/scan_summary.hpp"
#include "pipeline/path_text.hpp"
#include "state/grouped_scan.hpp"
#include "variant_support/overloaded.hpp"

namespace ovik {
namespace {

using variant_support::Overloaded;

// Matches the job and the kind together, so the end of a run leaves a rollback claim of the same
// job in place, and the other way round.
void end_claims(AppState& state, JobId job_id, RunFolderClaim::Kind kind) {
    std::erase_if(state.run_folders_in_flight,
                  [&](const RunFolderClaim& claim) { return claim.job_id == job_id && claim.kind == kind; });
}

void on_scan_finished(AppState& state, job_event::ScanFinished& event, const NewMediaLookup& lookup) {
    if (auto* error = std::get_if<std::string>(&event.result)) {
        // A failed scan changes only the status: an earlier scan and its gap rows stay on the job,
        // and no dialog opens.
        if (auto* job = find_job(state, event.job_id)) job->status = job_status::Failed{std::move(*error)};
        return;
    }
    auto& scan = std::get<ScanOutput>(event.result);
    if (auto* job = find_job(state, event.job_id)) {
        job->scan = std::move(scan);
        job->grouping = std::move(event.grouping);
        // The scan and the event's grouping have to be on the job before this call, which works
        // from the job. The result is put back on the job and also supplies the gap rows.
        const auto grouped = grouping_of(*job);
        job->grouping.grouped = grouped;
        job->gap_rows = essence_gap_rows(grouped->gaps);
        job->status = job_status::Ready{};
    }
    // Called even when the job is no longer listed, because the new-media check can still offer
    // the project dialog without it.
    open_after_scan_dialogs(state, event.job_id, lookup);
}

void on_process_finished(AppState& state, job_event::ProcessFinished& event, std::vector<Effect>& effects) {
    // Comes before the early returns, so that a failed run or a removed job does not leave its
    // folder claimed.
    end_claims(state, event.job_id, RunFolderClaim::Kind::Process);
    auto* job = find_job(state, event.job_id);
    if (auto* error = std::get_if<std::string>(&event.result)) {
        if (job != nullptr) job->status = job_status::Failed{std::move(*error)};
        return;
    }
    if (job == nullptr) return;
    auto& report = std::get<RunReport>(event.result);
    const std::string project = current_project_name(state);
    // For a rollback file out/run1/undo.json this gives out/run1. Without a rollback file the path
    // is empty, and no folder is remembered.
    const auto run_folder = report.rollback_file.parent_path();
    if (!run_folder.empty()) {
        effects.push_back(effect::RememberRunFolder{project, run_folder});
        // The loaded history lacks this run, so it is dropped and has to be loaded again.
        if (state.current_project) state.history.reset();
    }
    if (job->scan) effects.push_back(effect::SaveMediaSignature{project, media_signature(grouping_of(*job)->groups)});
    // A run in which no file came through failed, whatever it recorded: its card must not read
    // Done. The first failure says why; the rows list every one.
    if (report.succeeded.empty() && !report.failed.empty()) {
        const auto& [path, error] = report.failed.front();
        job->status = job_status::Failed{fmt::format("{}: {}", display_path(path), error)};
    } else {
        // Also reached when only some files failed, such as 2 succeeded and 1 failed, and when
        // both lists are empty.
        job->status = job_status::Done{};
    }
    // Moved last, because the folder, the status and the error text above are still read from the
    // report.
    job->report = std::move(report);
}

void on_rollback_finished(AppState& state, job_event::RollbackFinished& event) {
    end_claims(state, event.job_id, RunFolderClaim::Kind::Rollback);
    if (auto* job = find_job(state, event.job_id)) {
        if (!event.result) {
            // The status stays as it was; only the message tells of the failure.
            job->message = fmt::format("Rollback failed: {}", event.result.error());
        } else {
            // A folder whose history changed after the dialog showed it is shown again, as it is now:
            // the job waits for that dialog as a job with rename history does.
            job->status = event.show_again.empty() ? JobStatus{job_status::RolledBack{}}
                                                   : JobStatus{job_status::RollbackFileFound{}};
            job->message = std::move(*event.result);
        }
        if (!event.show_again.empty()) {
            if (state.rollback_dialog) {
                // An open dialog gets only the job's id in its queue; the folders carried by the
                // event are used when a new dialog is opened.
                state.rollback_dialog->queued_jobs.push_back(event.job_id);
            } else {
                state.rollback_dialog = RollbackDialogState{std::move(event.show_again), {}, event.job_id};
            }
        }
    }
    // Outside the job check, so the history is dropped after a failed rollback and for a removed
    // job too. A history loaded for another project is kept.
    if (state.history && state.history->project == current_project_name(state)) state.history.reset();
}

void on_history_loaded(AppState& state, job_event::HistoryLoaded& event) {
    // Entries that arrive after the user switched projects are discarded: those of A must not
    // appear under B. The loading flag below is cleared in either case.
    if (state.current_project && *state.current_project == event.project) {
        state.history = ProjectHistory{std::move(event.project), std::move(event.entries)};
    }
    state.history_loading = false;
}

// Whether the event may end in the reducer's new-media check, which needs the project memory's
// lookup; the state is the one before the event.
bool may_check_new_media(const AppState& state, const JobEvent& event) {
    // Has to be true whenever on_scan_finished can reach the project dialog with the check set;
    // otherwise the dialog would be offered with an empty list of projects.
    const auto* finished = std::get_if<job_event::ScanFinished>(&event);
    return state.check_new_media && finished != nullptr && std::holds_alternative<ScanOutput>(finished->result);
}

}  // namespace

std::vector<Effect> reduce_job_event(AppState& state, JobEvent event, const NewMediaLookup& lookup) {
    std::vector<Effect> effects;
    std::visit(Overloaded{
                   [&](job_event::ScanProgress& e) {
                       if (auto* job = find_job(state, e.job_id)) job->status = job_status::Analyzing{e.done, e.total};
                   },
                   [&](job_event::ProcessProgress& e) {
                       if (auto* job = find_job(state, e.job_id)) job->status = job_status::Processing{e.done, e.total};
                   },
                   [&](job_event::ScanFinished& e) { on_scan_finished(state, e, lookup); },
                   [&](job_event::ProcessFinished& e) { on_process_finished(state, e, effects); },
                   [&](job_event::RollbackFinished& e) { on_rollback_finished(state, e); },
                   [&](job_event::HistoryLoaded& e) { on_history_loaded(state, e); },
               },
               event);
    return effects;
}

void apply_job_event(AppStore& store, JobEvent event, const EffectContext& context) {
    // Read before the write: the reducer may not read, and the lookup costs a database open only
    // when a finished scan may offer the project dialog.
    const NewMediaLookup lookup =
        may_check_new_media(store.read(), event) ? read_new_media_lookup(context) : NewMediaLookup{};
    // The state may have changed since the lookup was read, so open_after_scan_dialogs tests
    // check_new_media and the open dialogs again under this write.
    auto state = store.write();
    const auto effects = reduce_job_event(*state, std::move(event), lookup);
    carry_out_effects(effects, context);
}

std::size_t drain_job_events(AppStore& store, JobReceiver& receiver, const EffectContext& context) {
    // Each event completes its effects before the next one is applied, so the lookup for a scan
    // sees a signature stored by a run that finished earlier in the same drain.
    return receiver.drain([&](JobEvent event) { apply_job_event(store, std::move(event), context); });
}

void run_job_event_loop(AppStore& store, JobReceiver& receiver, const EffectContext& context) {
    while (auto event = receiver.recv()) apply_job_event(store, std::move(*event), context);
}

}  // namespace ovik
