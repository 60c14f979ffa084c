#include "ui/icon.hpp"

namespace ovik::ui {

web_view::Node icon(std::string name, int px) {
    return web_view::element("span")
        .cls("material-icons")
        .attr("style", "font-size: " + std::to_string(px) + "px; user-select: none;")
        .add_text(std::move(name));
}

}  // namespace ovik::ui
