/*
 * Draws the Processed column: the history section first, then a card for each job view that
 * processed_job_views returns. The column marks the views whose rollback folder is busy, and the
 * card code then reads only the finished view, the collapsed flag and the emitter. No state is
 * changed while drawing; clicks emit column actions, and their effect shows when the column is
 * drawn again.
 */
#include <fmt/format.h>

#include "ui/columns.hpp"

namespace ovik::ui {
namespace {

using web_view::element;
using web_view::EventType;
using web_view::Node;
using web_view::UiEvent;

// Shared by the disabled button's tooltip and the text beside it, so that both give the same
// reason.
constexpr const char* folder_in_use_text = "Another job is working on this folder";

// Shows what a click would do: a collapsed card gets the right-pointing triangle and the title
// "Expand".
Node collapse_toggle(bool collapsed, web_view::Handler on_click) {
    return element("button")
        .cls("collapse-toggle")
        .attr("title", collapsed ? "Expand" : "Collapse")
        .on(EventType::Click, std::move(on_click))
        .add_text(collapsed ? "\u25b8" : "\u25be");
}

Node ok_row(const std::pair<std::string, std::string>& row) {
    return element("div")
        .cls("result-row")
        .add(element("span").cls("mark").cls("ok").add_text("\u2713"))
        .add(element("span")
                 .cls("path")
                 .add_text(row.first + " ")
                 .add(element("span").cls("arrow").add_text("\u2192"))
                 .add_text(" " + row.second));
}

Node error_row(const std::pair<std::string, std::string>& row) {
    return element("div")
        .cls("result-row")
        .add(element("span").cls("mark").cls("err").add_text("\u2717"))
        .add(element("span").cls("path").add_text(fmt::format("{}: {}", row.first, row.second)));
}

// Appends to the card in reading order: progress, failure, counts with file rows, verification
// problems, message, rollback. Each section has its own condition and is left out when it has
// nothing to show, so several can appear together.
void add_card_body(Node& card, const ProcessedJobView& view, const Emit& emit) {
    if (view.processing) {
        card.add(element("div").cls("progress-track").add(
            element("div").cls("progress-fill").attr("style", fmt::format("width: {}%;", progress_percent(view.done, view.total)))));
        card.add(element("div").cls("summary-line").add_text(fmt::format("{} / {} files", view.done, view.total)));
    }
    if (view.failure_text) {
        card.add(element("div").cls("banner").cls("red").attr("style", "margin-top: 8px;").add_text(*view.failure_text));
    }
    // Either count is enough: a run in which every file failed still gets its summary and rows.
    if (view.succeeded_count > 0 || !view.failed_rows.empty()) {
        // Failures turn the counts red: a run that left files behind must not read as clean at a
        // glance, even while its chip says Done.
        Node summary = element("div").cls("summary-line");
        // The class has to be added before the summary is moved into the card below.
        if (!view.failed_rows.empty()) summary.cls("failures");
        // The number is the full count, while the rows below are capped. With 120 succeeded and 2
        // failed files it reads "120 succeeded · 2 failed" above 50 success rows and both failure
        // rows.
        card.add(std::move(summary)
                     .add(element("b").add_text(std::to_string(view.succeeded_count)))
                     .add_text(" succeeded \u00b7 ")
                     .add(element("b").add_text(std::to_string(view.failed_rows.size())))
                     .add_text(" failed"));
        Node rows = element("div").attr("style", "margin-top: 6px;");
        for (const auto& row : view.succeeded_rows) rows.add(ok_row(row));
        for (const auto& row : view.failed_rows) rows.add(error_row(row));
        card.add(std::move(rows));
    }
    if (!view.problems.empty()) {
        Node list = element("ul");
        for (const auto& problem : view.problems) list.add(element("li").add_text(problem));
        card.add(element("div")
                     .cls("banner")
                     .cls("amber")
                     .attr("style", "margin-top: 8px;")
                     .add(element("div").cls("banner-title").add_text("Verification discrepancies"))
                     .add(std::move(list)));
    }
    if (view.message) card.add(element("div").cls("summary-line").add_text(*view.message));
    if (view.rollback_file_text) {
        card.add(element("div").cls("rollback-path").add_text(fmt::format("Rollback file: {}", *view.rollback_file_text)));
        // The CSS class doubles as the test for a finished run, so renaming it in the job's badge
        // would also remove this button. In other states the file's path is still shown, without
        // the button.
        if (view.status_class == "done") {
            // The action takes the run's rollback file from the job's report, never from the text
            // shown here. From the click until this job's rollback reports, the button is disabled;
            // so it is, with the reason beside it, while another job works on the folder.
            const bool waits = view.rollback_folder_in_use && !view.rollback_running;
            Node button = element("button")
                              .cls("btn")
                              .cls("danger")
                              .attr_if(view.rollback_running || waits, "disabled")
                              .on(EventType::Click, emits(emit, column_action::RollbackRun{view.job_id}))
                              .add_text("Rollback");
            if (waits) button.attr("title", folder_in_use_text);
            Node actions = element("div").cls("result-actions").add(std::move(button));
            if (waits) {
                actions.add(element("span").cls("summary-line").attr("style", "margin: 0; align-self: center;").add_text(
                    folder_in_use_text));
            }
            card.add(std::move(actions));
        }
    }
}

}  // namespace

// The key is the job's id, so a card keeps its identity when other cards come or go. A collapsed
// card still shows its title, toggle and status chip; only the body is skipped.
Node processed_job_card(const ProcessedJobView& view, bool collapsed, const Emit& emit) {
    Node card = element("div").with_key(std::to_string(view.job_id)).cls("job-card").cls(view.status_class);
    card.add(element("div")
                 .cls("processed-header")
                 .add(element("div").cls("job-title").add_text(view.title))
                 .add(collapse_toggle(collapsed, emits(emit, column_action::ToggleJobCard{view.job_id}))));
    card.add(element("span").cls("chip").cls(view.status_class).add_text(view.status_label));
    if (!collapsed) add_card_body(card, view, emit);
    return card;
}

Node processed_column(const AppView& view) {
    const auto& columns = view.shell.columns;
    auto jobs = processed_job_views(view.state);
    // The set of busy folders is optional. Without it the flag keeps its default of false and no
    // card waits for another job.
    if (view.folders_in_use != nullptr) {
        for (auto& job : jobs) job.rollback_folder_in_use = view.folders_in_use->card_rollbacks.contains(job.job_id);
    }
    Node body = element("div").cls("column-body").add(history_section(view.state, columns.history_collapsed, view.emit));
    if (jobs.empty()) {
        body.add(element("div")
                     .cls("processed-empty")
                     .add_text("Nothing processed yet.\nAnalyse a job, then hit Process \u2014 progress and results land here."));
    }
    // Only ids of collapsed cards are stored, so a job that is not in the set is drawn expanded.
    for (const auto& job : jobs) body.add(processed_job_card(job, columns.collapsed_cards.contains(job.job_id), view.emit));
    return column_frame("Processed").add(std::move(body));
}

}  // namespace ovik::ui
