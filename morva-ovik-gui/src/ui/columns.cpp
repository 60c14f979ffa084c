#include "ui/columns.hpp"

namespace ovik::ui {

using web_view::element;
using web_view::Node;

Node column_frame(const char* title) {
    return element("div").cls("column").add(element("div").cls("column-header").add(element("h2").add_text(title)));
}

web_view::Handler emits_column(const Emit& emit, ColumnAction action) {
    return [emit, action = std::move(action)](const web_view::UiEvent&) { emit(action); };
}

}  // namespace ovik::ui
