#include "events/reducer.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "text/utf8.hpp"
#include "variant_support/overloaded.hpp"

namespace ovik {
namespace {

using variant_support::Overloaded;

void end_claims(AppState& state, JobId job_id, RunFolderClaim::Kind kind) {
    std::erase_if(state.run_folders_in_flight,
                  [&](const RunFolderClaim& claim) { return claim.job_id == job_id && claim.kind == kind; });
}

std::vector<EssenceGapRow> gap_rows_of(const ScanOutput& scan) {
    auto groups = group_files(scan.files, kResolutionThresholdMbps);
    return essence_gap_rows(find_essence_gaps(groups, scan.files));
}

void on_scan_finished(AppState& state, job_event::ScanFinished& event) {
    if (auto* error = std::get_if<std::string>(&event.result)) {
        if (auto* job = find_job(state, event.job_id)) job->status = job_status::Failed{std::move(*error)};
        return;
    }
    auto& scan = std::get<ScanOutput>(event.result);
    auto rows = gap_rows_of(scan);
    if (auto* job = find_job(state, event.job_id)) {
        job->gap_rows = std::move(rows);
        job->scan = std::move(scan);
        job->status = job_status::Ready{};
    }
    open_after_scan_dialogs(state, event.job_id);
}

void on_process_finished(AppState& state, job_event::ProcessFinished& event) {
    end_claims(state, event.job_id, RunFolderClaim::Kind::Process);
    auto* job = find_job(state, event.job_id);
    if (auto* error = std::get_if<std::string>(&event.result)) {
        if (job != nullptr) job->status = job_status::Failed{std::move(*error)};
        return;
    }
    if (job == nullptr) return;
    auto& report = std::get<RunReport>(event.result);
    const std::string project = current_project_name(state);
    const auto run_folder = report.rollback_file.parent_path();
    if (!run_folder.empty()) {
        if (auto memory = open_memory()) remember_run_folder(project, run_folder, std::move(*memory));
        if (state.current_project) state.history.reset();
    }
    if (job->scan) {
        const auto signature = media_signature(*job->scan);
        if (auto memory = open_memory()) (void)set_media_signature(*memory, project, signature);
    }
    job->report = std::move(report);
    job->status = job_status::Done{};
}

void on_rollback_finished(AppState& state, job_event::RollbackFinished& event) {
    end_claims(state, event.job_id, RunFolderClaim::Kind::Rollback);
    if (auto* job = find_job(state, event.job_id)) {
        if (event.failed) {
            job->message = fmt::format("Rollback failed: {}", event.message);
        } else {
            job->status = job_status::RolledBack{};
            job->message = std::move(event.message);
        }
    }
    if (state.history && state.history->project == current_project_name(state)) state.history.reset();
}

void on_history_loaded(AppState& state, job_event::HistoryLoaded& event) {
    if (state.current_project && *state.current_project == event.project) {
        state.history = ProjectHistory{std::move(event.project), std::move(event.entries)};
    }
    state.history_loading = false;
}

}  // namespace

void reduce_job_event(AppState& state, JobEvent event) {
    std::visit(Overloaded{
                   [&](job_event::ScanProgress& e) {
                       if (auto* job = find_job(state, e.job_id)) job->status = job_status::Analyzing{e.done, e.total};
                   },
                   [&](job_event::ProcessProgress& e) {
                       if (auto* job = find_job(state, e.job_id)) job->status = job_status::Processing{e.done, e.total};
                   },
                   [&](job_event::ScanFinished& e) { on_scan_finished(state, e); },
                   [&](job_event::ProcessFinished& e) { on_process_finished(state, e); },
                   [&](job_event::RollbackFinished& e) { on_rollback_finished(state, e); },
                   [&](job_event::HistoryLoaded& e) { on_history_loaded(state, e); },
               },
               event);
}

void apply_job_event(AppStore& store, JobEvent event) {
    auto state = store.write();
    reduce_job_event(*state, std::move(event));
}

std::size_t drain_job_events(AppStore& store, JobReceiver& receiver) {
    return receiver.drain([&](JobEvent event) { apply_job_event(store, std::move(event)); });
}

void run_job_event_loop(AppStore& store, JobReceiver& receiver) {
    while (auto event = receiver.recv()) apply_job_event(store, std::move(*event));
}

std::vector<EssenceGapRow> essence_gap_rows(const std::vector<EssenceGap>& gaps) {
    std::vector<EssenceGapRow> rows;
    rows.reserve(gaps.size());
    for (const auto& gap : gaps) {
        rows.push_back(EssenceGapRow{gap.name, std::string(resolution_text(gap.resolution)), gap.missing.size(), gap.total});
    }
    return rows;
}

std::string media_signature(const ScanOutput& scan) {
    const auto groups = group_files(scan.files, kResolutionThresholdMbps);
    std::vector<std::string> names;
    std::vector<std::string> letters;
    for (const auto& group : groups) {
        names.push_back(group.name);
        auto video = std::find_if(group.files.begin(), group.files.end(),
                                  [](const MxfFile& file) { return file.track.kind == TrackKind::Video; });
        if (video == group.files.end() || video->track.number == 0) continue;
        letters.push_back(encode_utf8(static_cast<char32_t>(64 + video->track.number)));
    }
    for (auto* list : {&names, &letters}) {
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    return fmt::format("{}|{}", fmt::join(names, ","), fmt::join(letters, ","));
}

void remember_run_folder(const std::string& project, const std::filesystem::path& folder, MemoryConnection connection) {
    (void)add_project_folder(connection, project, folder);
}

}  // namespace ovik
