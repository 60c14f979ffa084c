/*
 * Builds the close button as a finished node. It keeps no state: what a click does is decided
 * wholly by the handler the caller passes in, so different dialogs can share it.
 */
#include "about_page/dialog_parts.hpp"

#include <utility>

#include <fmt/format.h>

namespace sorvel {

// The handler is taken by value and moved into the node, which leaves the caller nothing to keep
// alive.
web_view::Node close_button(const Theme& theme, web_view::Handler on_close) {
    return web_view::element("button")
        .attr("style", fmt::format("background: none; border: none; cursor: pointer; color: {}; padding: 4px;",
                                   theme.text_dim))
        .attr("aria-label", "Close")
        .on(web_view::EventType::Click, std::move(on_close))
        .add(web_view::element("span")
                 .cls("ms")
                 .attr("aria-hidden", "true")  // the button is named "Close"; the glyph's word is no name
                 .attr("style", "font-size: 20px; font-family: 'Material Icons'; line-height: 1;")
                 .add_text("close"));
}

}  // namespace sorvel
