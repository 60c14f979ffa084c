#pragma once

#include <string>

#include "web_view/node.hpp"

namespace ovik::ui {

// The icon font's element: a span of class "material-icons" showing the ligature `name` at `px`
// pixels; it has no colour of its own and takes its parent's. Assistive technology skips it.
web_view::Node icon(std::string name, int px);

}  // namespace ovik::ui
