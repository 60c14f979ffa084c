#pragma once

// The header: the icon, the brand, the current project as the "Switch project" button, and the
// Wizard, Learn and About buttons.

#include "state/app_state.hpp"
#include "ui/app_view.hpp"
#include "web_view/node.hpp"

namespace ovik::ui {

// The selected job exists, has its scan and is Ready.
bool selected_job_ready(const AppState& state);

struct HeaderButtons {
    bool wizard_enabled = false;  // a ready selected job, the variables naming mode
    bool learn_enabled = false;   // a ready selected job
    bool operator==(const HeaderButtons&) const = default;
};
HeaderButtons header_buttons(const AppState& state);

web_view::Node header(const AppView& view);

}  // namespace ovik::ui
