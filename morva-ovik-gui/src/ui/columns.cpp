/*
 * Builds a column's outer div with its titled header and returns it bodiless.
 */
#include "ui/columns.hpp"

namespace ovik::ui {

using web_view::element;
using web_view::Node;

Node column_frame(const char* title) {
    return element("div").cls("column").add(element("div").cls("column-header").add(element("h2").add_text(title)));
}

}  // namespace ovik::ui
