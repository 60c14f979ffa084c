#pragma once

// The three columns, side by side in the div "columns": Jobs (sources), Analysis and Processed.
// Each is a pure function of the view; its handlers emit column actions (column_actions.hpp).

#include <optional>
#include <string>
#include <vector>

#include "ui/app_view.hpp"
#include "ui/processed_views.hpp"
#include "web_view/node.hpp"

namespace ovik::ui {

web_view::Node sources_column(const AppView& view);
web_view::Node analysis_column(const AppView& view);
web_view::Node processed_column(const AppView& view);

// A column's frame: div "column" with div "column-header" holding the h2 title.
web_view::Node column_frame(const char* title);

// The Analysis column's parts: the settings bar, what it shows of the selected job below the bar,
// why "Process" is disabled (none when it is enabled; `run_folder_in_use`: another job works on
// the run folder) and the action bar. The packages are windowed lists whose cards and rows are
// made during the render: the analysis must outlive it.
web_view::Node settings_bar(const WorkingSettings& settings, const Emit& emit);
std::vector<web_view::Node> job_analysis_nodes(const SourceJob& job, const std::optional<JobAnalysis>& analysis);
std::optional<std::string> process_blocker(const AppState& state, const std::optional<JobAnalysis>& analysis,
                                           bool run_folder_in_use = false);
web_view::Node action_bar(const std::optional<std::string>& blocker, const Emit& emit);

// The Processed column's parts: one job's card and the History section on top.
web_view::Node processed_job_card(const ProcessedJobView& job, bool collapsed, const Emit& emit);
web_view::Node history_section(const AppState& state, bool collapsed, const Emit& emit);

}  // namespace ovik::ui
