/*
 * Builds the whole page as a list of nodes from one AppView and keeps nothing between calls. The
 * order of the calls is the order of the nodes in the page.
 */
#include "ui/app.hpp"

#include "ui/columns.hpp"
#include "ui/dialog_slots.hpp"
#include "ui/footer.hpp"
#include "ui/header.hpp"

namespace ovik::ui {

using web_view::element;
using web_view::Node;

std::vector<Node> app(const AppView& view) {
    std::vector<Node> out;
    out.push_back(element("style").with_key("icon-font-style").add_text(view.resources.icon_font_stylesheet));
    out.push_back(element("style").with_key("app-style").add_text(view.resources.stylesheet));

    Node root = element("div").cls("app").with_key("app");
    root.add(header(view));
    root.add(element("div")
                 .cls("columns")
                 .add(sources_column(view))
                 .add(analysis_column(view))
                 .add(processed_column(view)));
    root.add(footer(view));
    root.add(dialog_slots(view));
    out.push_back(std::move(root));

    // Each of these two functions returns a list that may be empty, in which case nothing is
    // added. Their nodes stand beside the "app" div, not inside it, and come after it.
    for (auto& node : about_page(view)) out.push_back(std::move(node.with_key("about")));
    for (auto& node : update_manager_window(view)) out.push_back(std::move(node.with_key("update-window")));
    return out;
}

}  // namespace ovik::ui
