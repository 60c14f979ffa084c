/*
 * Builds the about dialog as a tree of nodes from the props, the theme and the site address, and
 * keeps no state of its own. Whether the dialog is open is read from the props, and clicks change
 * it only through the setters held there, so a closed dialog is simply an empty list on a later
 * render. Small helpers each build one block, and the component stacks them in a box on a
 * backdrop. Click handlers copy the setters and addresses they need, so they do not depend on the
 * props outliving the render.
 */
#include "about_page/about_page.hpp"

#include <utility>

#include <fmt/format.h>

#include "about_page/dialog_parts.hpp"
#include "about_page/license_text.hpp"
#include "about_page/licenses_dialog.hpp"
#include "theme/library_styles.hpp"
#include "unicode_text/utf8.hpp"

namespace sorvel {
namespace {

using web_view::element;
using web_view::EventType;
using web_view::Node;

// Trims Unicode white space first, so a label made only of spaces counts as blank and hides its
// button just as an empty one does.
bool blank(std::string_view text) { return unicode_text::trim_unicode(text).empty(); }

// Shared by the close button, the OK button and the backdrop, so all three leave the same state.
// The licenses flag is cleared too; otherwise it would still be set when the about dialog is
// opened again. A setter that is not set is skipped.
web_view::Handler close_about(const AboutPageProps& props) {
    return [open = props.open.set, licenses = props.licenses_open.set](const web_view::UiEvent&) {
        if (licenses) licenses(false);
        if (open) open(false);
    };
}

// An anchor that the browser opens, never the web view: the default is prevented in the page, and
// the address goes to the host's opener.
Node link(std::string href, std::string style, std::string text, const AboutPageProps& props) {
    // The address is used twice, in the attribute and in the handler, so it is copied, while style
    // and text are moved at their single use.
    return element("a")
        .attr("href", href)
        .attr("target", "_blank")
        .attr("style", std::move(style))
        .on(EventType::Click,
            [href, open_link = props.open_link](const web_view::UiEvent&) {
                // Without an opener the click does nothing at all, since the page's default is
                // prevented either way.
                if (open_link) open_link(href);
            },
            {.prevent_default = true})
        .add_text(std::move(text));
}

Node section_heading(const Theme& theme, std::string text) {
    return element("h4").attr("style", fmt::format("color: {}; margin: 0 0 8px 0;", theme.text_primary)).add_text(std::move(text));
}

Node body_text(const Theme& theme, std::string text) {
    return element("p")
        .attr("style", fmt::format("color: {}; font-size: {};", theme.text_secondary, theme.font_size_md))
        .add_text(std::move(text));
}

Node separator(const Theme& theme) { return element("hr").attr("style", styles::separator(theme)); }

// Icon and tagline are optional, and a missing one leaves no empty element with margins behind.
// Name and version are always drawn.
Node identity_block(const AboutPageProps& props, const Theme& theme) {
    Node block = element("div").attr("style", "text-align: center; margin-bottom: 16px;");
    if (props.icon) block.add(element("div").attr("style", "margin-bottom: 8px;").add(*props.icon));
    block.add(element("h3")
                  .attr("style", fmt::format("margin: 0; color: {}; font-size: 22px; font-weight: {};", theme.text_primary,
                                             theme.font_weight_bold))
                  .add_text(props.app_name));
    block.add(element("p")
                  .attr("style", fmt::format("margin: 4px 0 0 0; color: {}; font-size: {};", theme.text_muted,
                                             theme.font_size_sm))
                  .add_text("Version " + props.version));
    if (props.tagline) {
        block.add(element("p")
                      .attr("style", fmt::format("margin: 4px 0 0 0; color: {}; font-size: {};", theme.text_secondary,
                                                 theme.font_size_md))
                      .add_text(*props.tagline));
    }
    return block;
}

Node bottom_block(const AboutPageProps& props, const Theme& theme) {
    Node block = element("div").attr("style", "text-align: center; margin: 12px 0;");
    if (props.footer_content) block.add(element("div").attr("style", "margin-bottom: 8px;").add(*props.footer_content));
    const std::string link_style = fmt::format("{} margin: 0 8px; font-size: {};", styles::link(theme), theme.font_size_sm);
    for (const AboutLink& about_link : props.links) block.add(link(about_link.url, link_style, about_link.label, props));
    if (props.copyright) {
        block.add(element("p")
                      .attr("style", fmt::format("margin: 8px 0 0 0; color: {}; font-size: {};", theme.text_muted,
                                                 theme.font_size_xs))
                      .add_text(*props.copyright));
    }
    if (props.footer_note) {
        block.add(element("p")
                      .attr("style",
                            fmt::format("margin: 4px 0 0 0; color: {}; font-size: {};", theme.text_dim, theme.font_size_xs))
                      .add_text(*props.footer_note));
    }
    return block;
}

// Takes the site by value because it trims its own copy. A site ending in two slashes loses both,
// and an empty one ends the loop at once, so pop_back never runs on an empty string.
Node button_row(const AboutPageProps& props, const Theme& theme, std::string site) {
    while (site.ends_with('/')) site.pop_back();  // "https://x.example/" + "/privacy" would double the slash
    Node row = element("div").attr("style", "display: flex; gap: 8px; flex-wrap: wrap; justify-content: center;");
    // Both conditions are needed: the flag alone is not enough, because the license text is
    // dereferenced here. The trigger gets the same licenses_open state that close_about resets.
    if (props.labels.show_licenses && props.license_text) {
        row.add(LicensesTrigger(props.labels.licenses_label, *props.license_text, props.licenses_open, theme));
    }
    // Makes an anchor look like the buttons beside it. The extra declarations are appended to the
    // theme's style text, so that text has to end with a semicolon or the first one added would be
    // lost.
    const std::string page_button_style = fmt::format(
        "{} text-decoration: none; display: inline-flex; align-items: center;", styles::secondary_button(theme));
    if (!blank(props.labels.privacy_label)) {
        row.add(link(site + "/privacy", page_button_style, props.labels.privacy_label, props));
    }
    if (!blank(props.labels.eula_label)) {
        row.add(link(site + "/eula", page_button_style, props.labels.eula_label, props));
    }
    // Added whatever the labels say, so the row always offers a way to close the dialog.
    row.add(element("button")
                .attr("style", styles::primary_button(theme))
                .on(EventType::Click, close_about(props))
                .add_text(props.labels.ok_label));
    return row;
}

}  // namespace

std::vector<Node> AboutPageComponent(const AboutPageProps& props, const Theme& theme, const std::string& site) {
    if (!props.open.value) return {};
    // The defaults stand in only for headings that are not set; one set to an empty string is kept
    // as it is.
    const std::string features_heading = props.features_heading.value_or("Key Features:");
    const std::string why_heading = props.why_heading.value_or("Why this app?");

    Node header_row = element("div").attr("style",
                                          "display: flex; justify-content: space-between; align-items: center; "
                                          "margin-bottom: 12px;");
    header_row.add(element("h2")
                       .attr("style", fmt::format("margin: 0; color: {}; font-size: {};", theme.text_primary,
                                                  theme.font_size_xl))
                       .add_text(props.title));
    header_row.add(close_button(theme, close_about(props)));

    // The header row is a sibling of this element, not a child, so the title and the close button
    // do not scroll away with a long text. The flex value works only while the box around it is a
    // flex container.
    Node body = element("div").attr("style", "overflow-y: auto; flex: 1;");
    body.add(identity_block(props, theme));
    // Each optional section brings the separator above it, so a missing section never leaves two
    // lines in a row. With features but no description or why text, three lines are drawn: above
    // the features, above the bottom block and above the buttons.
    if (props.description) {
        body.add(separator(theme));
        body.add(body_text(theme, *props.description));
    }
    if (!props.features.empty()) {
        body.add(separator(theme));
        body.add(section_heading(theme, features_heading));
        Node list = element("ul").attr("style", fmt::format("margin: 0; padding-left: 18px; color: {};", theme.text_secondary));
        for (const std::string& feature : props.features) {
            list.add(element("li").attr("style", "margin-bottom: 4px;").add_text(feature));
        }
        body.add(std::move(list));
    }
    // The text decides whether this section exists; a why heading given without it draws nothing.
    if (props.why_text) {
        body.add(separator(theme));
        body.add(section_heading(theme, why_heading));
        body.add(body_text(theme, *props.why_text));
    }
    body.add(separator(theme));
    body.add(bottom_block(props, theme));
    body.add(separator(theme));
    body.add(button_row(props, theme, site));

    // The click listener has no handler and is there only for its option. Without it, a click on
    // plain text in the box would bubble up to the overlay and close the dialog.
    Node box = element("div")
                   .cls("about-dialog")
                   .attr("style", fmt::format("{} max-height: 85vh;", styles::dialog_box(theme, 560)))
                   // Clicks inside the box, from its buttons and links too, never reach the backdrop.
                   .on(EventType::Click, nullptr, {.stop_propagation = true})
                   .add(std::move(header_row))
                   .add(std::move(body));
    std::vector<Node> dialog;
    // The overlay has to be the parent of the box, since it closes on the clicks that reach it.
    // Its z-index comes after the theme's overlay style because the later declaration wins within
    // one style attribute.
    dialog.push_back(element("div")
                         .with_key("about-overlay")
                         .cls("about-overlay")
                         .attr("style", fmt::format("{} z-index: 1001;", styles::overlay(theme)))
                         .on(EventType::Click, close_about(props))
                         .add(std::move(box)));
    return dialog;
}

}  // namespace sorvel
