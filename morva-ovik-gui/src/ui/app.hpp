#pragma once

// The root component `App`: the stylesheets, the div "app" with the header, the three columns,
// the footer and the dialog slots, then the update window and the About dialog.

#include <vector>

#include "ui/app_view.hpp"
#include "web_view/node.hpp"

namespace ovik::ui {

std::vector<web_view::Node> app(const AppView& view);

// The slots of the maker's library (the update window and the About dialog); they draw nothing
// until that library provides them.
std::vector<web_view::Node> update_manager_window(const AppView& view);
std::vector<web_view::Node> about_page(const AppView& view);

}  // namespace ovik::ui
