#pragma once

// The resources the window draws with, embedded in the program: the stylesheet of the `AppStyle`
// element, the icon font's stylesheet element and the window icon (PNG). app_assets.cpp is the one
// place that knows where they come from.

#include <string_view>

namespace ovik::ui {

struct AppAssets {
    std::string_view stylesheet;            // the text of the AppStyle element
    std::string_view icon_font_stylesheet;  // the text of the icon font's style element
    std::string_view icon_png;              // ovik_icon.png
};

AppAssets app_assets();

}  // namespace ovik::ui
