#pragma once

// The root component `App`: the stylesheets, the div "app" with the header, the three columns,
// the footer and the dialog slots, then the About dialog and, last, the update window.

#include <vector>

#include "ui/app_view.hpp"
#include "web_view/node.hpp"

namespace ovik::ui {

std::vector<web_view::Node> app(const AppView& view);

// The slots of the maker's library (maker_slots.cpp): the update window and the About dialog.
std::vector<web_view::Node> update_manager_window(const AppView& view);
std::vector<web_view::Node> about_page(const AppView& view);

}  // namespace ovik::ui
