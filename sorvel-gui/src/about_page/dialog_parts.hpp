#pragma once

// Pieces the About and licences dialogs share.

#include "theme/theme.hpp"
#include "web_view/node.hpp"

namespace sorvel {

// The header's close button: the word "close" in the class `ms`, drawn as the close icon where the
// host installs the 'Material Icons' face (this program does), as the word itself elsewhere.
web_view::Node close_button(const Theme& theme, web_view::Handler on_close);

}  // namespace sorvel
