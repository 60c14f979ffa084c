/*
 * Builds the licences button and its dialog as node trees, anew on every call. Whether the dialog
 * shows is held only in the caller's flag: the trigger button sets it to true, and the header
 * button, the "Close" button and the backdrop set it to false, all through set_flag. The licence
 * text is parsed into entries, which fill a grid; a text that gives no entries shows a short
 * message instead.
 */
#include "about_page/licenses_dialog.hpp"

#include <utility>

#include <fmt/format.h>

#include "about_page/dialog_parts.hpp"
#include "about_page/license_text.hpp"
#include "theme/library_styles.hpp"

namespace sorvel {
namespace {

using web_view::element;
using web_view::EventType;
using web_view::Node;

// The handler captures its own copy of the setter, not a reference to the flag, because it runs on
// a later click, when the props of this render may be gone. An empty setter makes the click do
// nothing; calling an empty std::function would throw.
web_view::Handler set_flag(const FlagHandle& flag, bool value) {
    return [set = flag.set, value](const web_view::UiEvent&) {
        if (set) set(value);
    };
}

// The licence arrives already labelled by the parser, as in "License: MIT", so no prefix is added
// here.
Node entry_cell(const Theme& theme, const LicenseEntry& entry) {
    return element("div")
        .attr("style", fmt::format("background: {}; border: 1px solid {}; border-radius: {}; padding: 8px 12px;",
                                   theme.bg_subtle, theme.border, theme.radius_md))
        .add(element("p")
                 .attr("style", fmt::format("margin: 0; font-weight: {}; color: {}; font-size: {};", theme.font_weight_bold,
                                            theme.text_primary, theme.font_size_sm))
                 .add_text(entry.name))
        .add(element("p")
                 .attr("style", fmt::format("margin: 4px 0 0 0; color: {}; font-size: {};", theme.text_muted,
                                            theme.font_size_xs))
                 .add_text(entry.license));
}

}  // namespace

// The result holds the button first and then at most one dialog node, as siblings. The caller has
// to insert all of them, or the button would set a flag that shows nothing.
std::vector<Node> LicensesTrigger(const std::string& label, std::string_view license_text, const FlagHandle& open,
                                  const Theme& theme) {
    std::vector<Node> trigger;
    trigger.push_back(element("button")
                          .attr("style", styles::secondary_button(theme))
                          .on(EventType::Click, set_flag(open, true))
                          .add_text(label));
    // The loop owns the returned vector, so its nodes can be moved out instead of copying the
    // whole dialog tree.
    for (Node& node : LicensesDialogComponent(open, license_text, theme)) trigger.push_back(std::move(node));
    return trigger;
}

std::vector<Node> LicensesDialogComponent(const FlagHandle& open, std::string_view license_text, const Theme& theme) {
    const std::vector<LicenseEntry> entries = parse_license_text(license_text);
    // An empty vector lets callers append the result without asking whether the dialog is open.
    if (!open.value) return {};

    Node header_row = element("div").attr(
        "style", "display: flex; justify-content: space-between; align-items: center; margin-bottom: 12px;");
    header_row.add(element("h3")
                       .attr("style", fmt::format("margin: 0; color: {};", theme.text_primary))
                       .add_text("Third-Party Software Licenses"));
    header_row.add(close_button(theme, set_flag(open, false)));

    // The list takes the height that the other parts of the fixed 500px box leave over and scrolls
    // by itself, so the header and the "Close" button stay in view however many entries there are.
    Node list = element("div").attr("style", "flex: 1; overflow-y: auto;");
    if (entries.empty()) {
        list.add(element("p")
                     .attr("style", fmt::format("color: {};", theme.text_muted))
                     .add_text("No license data available."));
    } else {
        // Two equal columns filled row by row: with three entries, the third stands alone at the
        // left of the second row.
        Node grid = element("div").attr("style", "display: grid; grid-template-columns: 1fr 1fr; gap: 12px;");
        for (const LicenseEntry& entry : entries) grid.add(entry_cell(theme, entry));
        list.add(std::move(grid));
    }

    // The extra declarations can simply follow dialog_box's text because that ends in a semicolon.
    // The click has no handler of its own, only the option that stops it; without that, a click on
    // the list would bubble to the backdrop and close the dialog. The buttons inside still work,
    // since their handlers run before the click reaches the box.
    Node box = element("div")
                   .cls("licenses-dialog")
                   .attr("style", fmt::format("{} height: 500px; display: flex; flex-direction: column;",
                                              styles::dialog_box(theme, 900)))
                   // Clicks inside the box never reach the licences backdrop.
                   .on(EventType::Click, nullptr, {.stop_propagation = true})
                   .add(std::move(header_row))
                   .add(element("p")
                            .attr("style", fmt::format("color: {}; font-size: {}; margin: 0 0 8px 0;",
                                                       theme.text_secondary, theme.font_size_md))
                            .add_text("This software uses the following open source packages:"))
                   .add(element("hr").attr("style", styles::separator(theme)))
                   .add(std::move(list))
                   .add(element("hr").attr("style", styles::separator(theme)))
                   .add(element("div")
                            .attr("style", "text-align: center;")
                            .add(element("button")
                                     .attr("style", styles::primary_button(theme))
                                     .on(EventType::Click, set_flag(open, false))
                                     .add_text("Close")));
    // The box is a child of the backdrop, so one node carries the whole dialog.
    std::vector<Node> dialog;
    // The backdrop closes only this dialog: its click goes on up to the About box, which absorbs it.
    dialog.push_back(element("div")
                         .with_key("licenses-overlay")
                         .cls("licenses-overlay")
                         .attr("style", fmt::format("{} z-index: 1002;", styles::overlay(theme)))
                         .on(EventType::Click, set_flag(open, false))
                         .add(std::move(box)));
    return dialog;
}

}  // namespace sorvel
