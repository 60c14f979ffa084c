#pragma once

// What every component reads: the application state, the window's own small state, the
// resources made once at start, the year of this render and the way to emit actions. Components
// are pure functions of it: no I/O, no clock.

#include <string>

#include "state/app_state.hpp"
#include "ui/ui_action.hpp"

namespace ovik::ui {

// The window's own state that is not the application's: the About dialog's open flag.
struct ShellState {
    bool about_open = false;
    bool operator==(const ShellState&) const = default;
};

// Made once at start and kept for the run.
struct AppResources {
    std::string stylesheet;            // the AppStyle element's text
    std::string icon_font_stylesheet;  // the icon font's style element's text
    std::string icon_data_url;         // "data:image/png;base64,..." of the window icon
    std::string maker_name;
    std::string maker_site;            // https address
};

struct AppView {
    const AppState& state;
    const ShellState& shell;
    const AppResources& resources;
    int year = 1970;  // the current calendar year in UTC
    Emit emit;
};

}  // namespace ovik::ui
