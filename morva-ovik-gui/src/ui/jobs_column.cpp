#include <fmt/format.h>

#include "analysis/display_views.hpp"
#include "ui/columns.hpp"

namespace ovik::ui {
namespace {

using web_view::element;
using web_view::EventType;
using web_view::Node;
using web_view::UiEvent;

Node drop_zone(bool dragging, const Emit& emit) {
    Node zone = element("div").cls("dropzone");
    if (dragging) zone.cls("dragging");
    // The zone accepts a drag by preventing the default of both dragenter and dragover. WebKit
    // decides from dragenter alone when the drag reaches a new element, and fires dragover only
    // from the next motion on: a drop released after one motion over the zone is the zone's only
    // when its dragenter accepted it (the RealDrag tests of the window).
    return std::move(zone)
        .on(EventType::DragEnter, emits(emit, column_action::DragOverZone{column_action::Drag::Enter}),
            {.prevent_default = true})
        .on(EventType::DragLeave, emits(emit, column_action::DragOverZone{column_action::Drag::Leave}))
        .on(EventType::DragOver, nullptr, {.prevent_default = true})
        .on(EventType::Drop,
            [emit](const UiEvent& event) {
                emit(ColumnAction{column_action::DragOverZone{column_action::Drag::Drop}});
                emit(ColumnAction{column_action::AddFolders{event.paths}});
            },
            {.prevent_default = true})
        .on(EventType::Click, emits(emit, column_action::BrowseFolders{}))
        .add(element("div").cls("big").add_text("Drop folders here"))
        .add(element("div").cls("small").add_text("or click to browse \u2014 e.g. Avid MediaFiles/MXF/1"));
}

Node job_card(const JobCardView& card, const Emit& emit) {
    const JobId job_id = card.job_id;
    Node node = element("div").with_key(std::to_string(job_id)).cls("job-card").cls("selectable").cls(card.status_class);
    if (card.selected) node.cls("selected");
    node.on(EventType::Click, emits(emit, column_action::SelectJob{job_id}))
        .add(element("div").cls("job-title").add_text(card.title))
        .add(element("div").cls("job-sub").add_text(fmt::format("JOB:{:03} \u00b7 {}", job_id, card.count_text)))
        .add(element("span").cls("chip").cls(card.status_class).add_text(card.status_label));
    if (card.note) node.add(element("div").cls("job-note").add_text(*card.note));
    if (card.removable) {
        // The stop keeps the card's own click from selecting the job being removed.
        node.add(element("button")
                     .cls("job-remove")
                     .attr("title", "Remove job")
                     .on(EventType::Click, emits(emit, column_action::RemoveJob{job_id}), {.stop_propagation = true})
                     .add_text("\u2715"));
    }
    return node;
}

}  // namespace

Node sources_column(const AppView& view) {
    const AppState& state = view.state;
    Node body = element("div").cls("column-body");
    body.add(drop_zone(view.shell.columns.dragging(), view.emit));
    if (state.jobs.empty()) {
        body.add(element("div").cls("analysis-empty").add_text("No jobs yet.\nDrop a folder of MXF media to get started."));
    }
    for (const auto& card : job_card_views(state.jobs, state.selected_job)) body.add(job_card(card, view.emit));
    return column_frame("Jobs").add(std::move(body));
}

}  // namespace ovik::ui
