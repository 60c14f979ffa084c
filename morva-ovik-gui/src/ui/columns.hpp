#pragma once

// The three columns, side by side in the div "columns": Jobs (sources), Analysis and Processed.
// Each is a component of its own; for now each draws its frame and title.

#include "ui/app_view.hpp"
#include "web_view/node.hpp"

namespace ovik::ui {

web_view::Node sources_column(const AppView& view);
web_view::Node analysis_column(const AppView& view);
web_view::Node processed_column(const AppView& view);

// A column's frame: div "column" with div "column-header" holding the h2 title.
web_view::Node column_frame(const char* title);

}  // namespace ovik::ui
