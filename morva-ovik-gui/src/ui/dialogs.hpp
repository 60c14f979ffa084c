#pragma once

// The eight modal dialogs. Each is a pure function of the state: nothing while its record is
// unset, else the whole dialog drawn from that record; its handlers emit dialog actions.

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "state/app_state.hpp"
#include "ui/dialog_action.hpp"
#include "web_view/node.hpp"

namespace ovik::ui {

std::vector<web_view::Node> project_dialog(const AppState& state, const DialogEmit& emit);
std::vector<web_view::Node> setup_dialog(const AppState& state, const DialogEmit& emit);
std::vector<web_view::Node> wizard_dialog(const AppState& state, const DialogEmit& emit);
std::vector<web_view::Node> slash_dialog(const AppState& state, const DialogEmit& emit);
std::vector<web_view::Node> variables_help_dialog(const AppState& state, const DialogEmit& emit);
std::vector<web_view::Node> learn_dialog(const AppState& state, const DialogEmit& emit);
std::vector<web_view::Node> essence_dialog(const AppState& state, const DialogEmit& emit);
std::vector<web_view::Node> rollback_dialog(const AppState& state, const DialogEmit& emit);
// The same while another job works on the folders at these positions: a chosen one among them
// holds "Roll Back" back, with a note saying why.
std::vector<web_view::Node> rollback_dialog_with_folders_in_use(const AppState& state, const DialogEmit& emit,
                                                                const std::set<std::size_t>& folders_in_use);

// The learn dialog's bar: "width: {}%" with (step + 1) / cameras * 100 in single precision,
// written in the shortest form that reads back the same ("width: 33.333336%", "width: 50%").
std::string learn_progress_width(std::size_t step, std::size_t cameras);

}  // namespace ovik::ui
