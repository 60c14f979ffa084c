#pragma once

// What every component reads: the application state, the window's own small state, the
// resources made once at start, the year of this render and the way to emit actions. Components
// are pure functions of it: no I/O, no clock.

#include <string>

#include <optional>

#include "actions/folders_in_use.hpp"
#include "analysis/job_analysis.hpp"
#include "state/app_state.hpp"
#include "theme/theme.hpp"
#include "ui/columns_state.hpp"
#include "update_manager/update_manager_state.hpp"
#include "ui/ui_action.hpp"

namespace ovik::ui {

// The window's own state that is not the application's: the About dialog's open flag, the flag
// of the licences dialog inside it (cleared whenever the About dialog closes), and what the
// columns show of their own (drag highlight, collapsed cards and history).
struct ShellState {
    bool about_open = false;
    bool licenses_open = false;
    ColumnsViewState columns;
    bool operator==(const ShellState&) const = default;
};

// Made once at start and kept for the run.
struct AppResources {
    std::string stylesheet;            // the AppStyle element's text
    std::string icon_font_stylesheet;  // the icon font's style element's text
    std::string icon_data_url;         // "data:image/png;base64,..." of the window icon
    std::string maker_name;
    std::string maker_site;            // https address
    std::string version;               // the build's version text, as the update check compares it
};

struct AppView {
    const AppState& state;
    const ShellState& shell;
    const AppResources& resources;
    const sorvel::UpdateManagerState& update_manager;
    const sorvel::Theme& theme;  // the maker's library styles itself from it
    int year = 1970;  // the current calendar year in UTC
    Emit emit;
    // The selected job's analysis, kept by the runtime between renders; null draws none. It lives
    // through the render: the column's windowed lists make their rows from it while the root diffs.
    const std::optional<JobAnalysis>* selected_analysis = nullptr;
    // The run buttons whose folder another job is working on, made by the runtime once per
    // state; null: none.
    const FoldersInUse* folders_in_use = nullptr;
};

}  // namespace ovik::ui
