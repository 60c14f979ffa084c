/*
 * Flattens the application state into the views that the Processed column draws. For each job with
 * a card it copies the counters, badge, report and messages into plain values, so the drawing code
 * needs neither the status variant nor the report. The folder-in-use flag is not set here; the
 * column fills it in afterwards.
 */
#include "ui/processed_views.hpp"

#include <algorithm>
#include <cmath>

#include "analysis/display_views.hpp"
#include "pipeline/path_text.hpp"
#include "state/display.hpp"

namespace ovik::ui {
namespace {

bool rollback_running(const AppState& state, JobId job_id) {
    // Both the job and the kind must match: a claim the same job holds for other work does not
    // count as a running rollback.
    return std::ranges::any_of(state.run_folders_in_flight, [job_id](const RunFolderClaim& claim) {
        return claim.job_id == job_id && claim.kind == RunFolderClaim::Kind::Rollback;
    });
}

}  // namespace

long progress_percent(std::uint64_t done, std::uint64_t total) {
    // Avoids dividing zero by zero, whose NaN has no valid conversion to long.
    if (total == 0) return 0;
    // nearbyint rounds in the current mode, which is to nearest with ties to even.
    return static_cast<long>(std::nearbyint(static_cast<double>(done) / static_cast<double>(total) * 100.0));
}

std::vector<ProcessedJobView> processed_job_views(const AppState& state) {
    std::vector<ProcessedJobView> views;
    for (const auto& job : state.jobs) {
        if (!has_processed_card(job.status)) continue;
        ProcessedJobView view;
        if (const auto* processing = std::get_if<job_status::Processing>(&job.status)) {
            view.processing = true;
            view.done = processing->done;
            view.total = processing->total;
        }
        view.title = job_title(job.folders);
        auto badge = job_status_badge(job.status);
        view.status_class = std::move(badge.css_class);
        view.status_label = std::move(badge.label);
        // Without a report the rows stay empty and the count stays 0, so the card shows no
        // summary.
        if (job.report) {
            const auto& succeeded = job.report->succeeded;
            // Only the shown pairs are copied and converted: of 120 succeeded files, 50 become
            // rows while the count stays 120. Failed rows are not capped.
            const auto shown = std::min(succeeded.size(), shown_succeeded_rows);
            view.succeeded_rows = path_pair_strings({succeeded.begin(), succeeded.begin() + static_cast<std::ptrdiff_t>(shown)});
            view.succeeded_count = succeeded.size();
            view.failed_rows = display_strings(job.report->failed);
            view.problems = job.report->problems;
            view.rollback_file_text = display_path(job.report->rollback_file);
        }
        view.message = job.message;
        if (const auto* failed = std::get_if<job_status::Failed>(&job.status)) view.failure_text = failed->reason;
        view.job_id = job.id;
        view.rollback_running = rollback_running(state, job.id);
        views.push_back(std::move(view));
    }
    return views;
}

}  // namespace ovik::ui
