/*
 * Draws the list of past runs under a header with a collapse button. history_section uses the
 * loaded history only if matching_history ties it to the current project, then picks between a
 * loading line, an empty line and one history_entry per run, in stored order. The collapsed flag
 * comes from the caller; the button just emits ToggleHistory.
 */
#include <fmt/format.h>

#include "pipeline/path_text.hpp"
#include "state/display.hpp"
#include "text/ascii_case.hpp"
#include "ui/columns.hpp"

namespace ovik::ui {
namespace {

using web_view::element;
using web_view::EventType;
using web_view::Node;
using web_view::UiEvent;

// The loaded history when it belongs to the current project; another project's counts as none.
const ProjectHistory* matching_history(const AppState& state) {
    // The returned pointer looks into the state, so it holds only while that state lives and its
    // history is unchanged. Without a current project the result is null even if a history is
    // loaded.
    if (!state.history || !state.current_project || state.history->project != *state.current_project) return nullptr;
    return &*state.history;
}

Node history_entry(const HistoryEntry& entry) {
    const auto folder_text = display_path(entry.folder);
    std::string meta = fmt::format("{} \u00b7 {} \u00b7 {} files", entry.created_utc, choice_text(entry.operation),
                                   entry.entry_count);
    // The split appears only after a failure: with 10 done and 2 failed, "12 files" is followed by
    // "10 succeeded" and "2 failed".
    if (entry.failed_count != 0) {
        meta += fmt::format(" \u00b7 {} succeeded \u00b7 {} failed", entry.done_count, entry.failed_count);
    }
    // Folder and creation time together key the entry, so runs of one folder stay distinct as long
    // as their times differ. The outcome in lower case doubles as the chip's style class.
    return element("div")
        .with_key(fmt::format("{}|{}", folder_text, entry.created_utc))
        .cls("history-entry")
        .add(element("div")
                 .cls("history-entry-main")
                 .add(element("span").cls("path").attr("title", folder_text).add_text(last_component_text(entry.folder)))
                 .add(element("span").cls("chip").cls(ascii_lower(entry.outcome)).add_text(entry.outcome)))
        .add(element("div").cls("history-entry-meta").add_text(std::move(meta)));
}

Node empty_line(const char* text) { return element("div").cls("summary-line").add_text(text); }

}  // namespace

Node history_section(const AppState& state, bool collapsed, const Emit& emit) {
    const ProjectHistory* history = matching_history(state);
    Node header = element("div").cls("processed-header").cls("history-header").add(element("div").cls("job-title").add_text("History"));
    // The count shows even while the section is collapsed or loading.
    if (history != nullptr) {
        header.add(element("span").cls("summary-line").add_text(fmt::format("{} runs", history->entries.size())));
    }
    header.add(element("button")
                   .cls("collapse-toggle")
                   .attr("title", collapsed ? "Expand" : "Collapse")
                   .on(EventType::Click, emits(emit, column_action::ToggleHistory{}))
                   .add_text(collapsed ? "\u25b8" : "\u25be"));
    Node section = element("div").cls("history-section").add(std::move(header));
    if (collapsed) return section;
    Node list = element("div").cls("history-list");
    // Loading wins over entries already present, so an old list isn't shown while a load runs.
    if (state.history_loading) {
        list.add(empty_line("Loading\u2026"));
    } else if (history == nullptr || history->entries.empty()) {
        list.add(empty_line("No processed runs for this project."));
    } else {
        for (const auto& entry : history->entries) list.add(history_entry(entry));
    }
    return std::move(section).add(std::move(list));
}

}  // namespace ovik::ui
