// The window draws with the program's embedded look: the stylesheet with its two Outfit faces,
// the Material Icons face and the window icon (assets/embedded_ui_assets.hpp).
#include "ui/app_assets.hpp"

#include "assets/embedded_ui_assets.hpp"

namespace ovik::ui {

AppAssets app_assets() {
    return AppAssets{assets::app_stylesheet(), assets::icon_font_style(), assets::embedded_ui_assets().window_icon_png};
}

}  // namespace ovik::ui
