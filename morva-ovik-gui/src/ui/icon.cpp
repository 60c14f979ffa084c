#include "ui/icon.hpp"

namespace ovik::ui {

web_view::Node icon(std::string name, int px) {
    // The glyph's ligature name is no word for a screen reader: the button around it is named by
    // its own text or title.
    return web_view::element("span")
        .cls("material-icons")
        .attr("aria-hidden", "true")
        .attr("style", "font-size: " + std::to_string(px) + "px; user-select: none;")
        .add_text(std::move(name));
}

}  // namespace ovik::ui
