/*
 * Turns an UpdateManagerState into web_view nodes, building the tree afresh on each call and
 * keeping nothing between calls. UpdateManagerWindow puts the content from UpdateManagerUi into
 * box and overlay. That content takes its middle part from a visit of the status variant, and a
 * running install leads on to UpdateProgressUi, which gets its wording and width from the
 * update_texts functions. The state is only read here: changes come through the three callbacks,
 * which the click handlers hold as copies.
 */
#include "update_manager/update_window.hpp"

#include <utility>

#include <fmt/format.h>

#include "theme/library_styles.hpp"
#include "update_manager/update_texts.hpp"
#include "variant_support/overloaded.hpp"

namespace sorvel {
namespace {

using web_view::element;
using web_view::EventType;
using web_view::Node;

using variant_support::Overloaded;

// Callers pass outside text as `text` and put nothing but fixed CSS and theme values into `style`.
Node paragraph(std::string style, std::string text) {
    return element("p").attr("style", std::move(style)).add_text(std::move(text));
}

Node plain_line(const std::string& colour, std::string text) {
    return paragraph(fmt::format("margin: 8px 0; color: {};", colour), std::move(text));
}

// A failure: a bold headline and the failure's own text under it.
std::vector<Node> failure_block(const Theme& theme, std::string headline, const std::string& message) {
    std::vector<Node> block;
    block.push_back(paragraph(
        fmt::format("margin: 8px 0; color: {}; font-weight: {};", theme.danger_soft, theme.font_weight_bold),
        std::move(headline)));
    // The message is copied into the node, because the state keeps its status and may be drawn
    // from it again.
    block.push_back(paragraph(fmt::format("margin: 4px 0; font-size: {}; color: {};", theme.font_size_md,
                                          theme.text_secondary),
                              message));
    return block;
}

std::vector<Node> release_block(const Theme& theme, const UpdateRelease& release) {
    std::vector<Node> block;
    // The version is a child element after the text, so "1.2.0" reads "Update available: 1.2.0"
    // with the number in bold.
    block.push_back(element("p")
                        .attr("style", fmt::format("margin: 8px 0; color: {};", theme.text_primary))
                        .add_text("Update available: ")
                        .add(element("strong").add_text(release.version)));
    // Tests for presence, not content: a date that is present but empty still draws "Published: ".
    if (release.date) {
        block.push_back(paragraph(
            fmt::format("margin: 4px 0; font-size: {}; color: {};", theme.font_size_sm, theme.text_muted),
            "Published: " + *release.date));
    }
    // The separator belongs to the notes, so a release without them ends without a stray rule.
    if (release.notes) {
        block.push_back(element("hr").attr("style", styles::separator(theme)));
        block.push_back(paragraph(
            fmt::format("margin: 4px 0; font-weight: {}; color: {};", theme.font_weight_bold, theme.text_primary),
            "Release notes:"));
        // pre-wrap keeps the notes' own line breaks; the notes stay text whatever they hold.
        block.push_back(paragraph(fmt::format("margin: 4px 0; font-size: {}; white-space: pre-wrap; color: {};",
                                              theme.font_size_md, theme.text_secondary),
                                  *release.notes));
    }
    return block;
}

std::vector<Node> status_block(const Theme& theme, const UpdateStatus& status) {
    // There is no catch-all handler, so a status added to the variant fails to compile until it
    // gets its own text here. Each handler must return the same vector type, as std::visit
    // requires.
    return std::visit(
        Overloaded{
            [&](const status::Idle&) { return std::vector<Node>{plain_line(theme.text_primary, "Ready to check for updates.")}; },
            [&](const status::Checking&) { return std::vector<Node>{plain_line(theme.text_primary, "Checking for updates...")}; },
            [&](const status::Available& s) { return release_block(theme, s.release); },
            [&](const status::UpToDate&) { return std::vector<Node>{plain_line(theme.success_soft, "You're up to date.")}; },
            [&](const status::CheckFailed& s) { return failure_block(theme, "Update check failed.", s.message); },
            [&](const status::Installing& s) { return UpdateProgressUi(s.progress, theme); },
            [&](const status::Installed&) {
                return std::vector<Node>{plain_line(theme.success_soft, "Update installed. Restart the app to finish.")};
            },
            [&](const status::InstallFailed& s) { return failure_block(theme, "Update install failed.", s.message); },
        },
        status);
}

// The "disabled" attribute is what keeps a greyed button from being clicked; the handler is
// attached in both cases. Style and attribute follow the same flag, so look and behaviour agree.
Node action_button(const Theme& theme, std::string label, bool enabled, const std::function<void()>& action) {
    Node button = element("button").attr("style", enabled ? styles::primary_button(theme) : styles::disabled_button(theme));
    button.attr_if(!enabled, "disabled");
    // Captures the function by copy, since the click comes after this call has returned and
    // `action` is a reference. An empty function would throw std::bad_function_call on the click,
    // so the host must fill in each callback.
    button.on(EventType::Click, [action](const web_view::UiEvent&) { action(); });
    return std::move(button).add_text(std::move(label));
}

}  // namespace

std::vector<Node> UpdateManagerWindow(const UpdateManagerState& state, const Theme& theme,
                                      const UpdateWindowActions& actions) {
    if (!state.window_visible) return {};
    // No click handler on the overlay: clicking beside the box does nothing.
    Node box = element("div")
                   .cls("update-manager-window")
                   .attr("style", fmt::format("{} overflow-y: visible;", styles::dialog_box(theme, 420)))
                   .add(UpdateManagerUi(state, theme, actions));
    std::vector<Node> window;
    // At 998 the overlay lies below the About and licences overlays, which use 1001 and 1002.
    window.push_back(element("div")
                         .with_key("update-manager-overlay")
                         .cls("update-manager-overlay")
                         .attr("style", fmt::format("{} z-index: 998;", styles::overlay(theme)))
                         .add(std::move(box)));
    return window;
}

std::vector<Node> UpdateManagerUi(const UpdateManagerState& state, const Theme& theme,
                                  const UpdateWindowActions& actions) {
    // A variant holds one alternative, so at most one of these is true. A check can be asked for
    // in any state but Checking and Installing; an install needs Available. After a failed install
    // the user therefore has to check again before "Install Update" comes back.
    const bool checking = std::holds_alternative<status::Checking>(state.status);
    const bool installing = std::holds_alternative<status::Installing>(state.status);
    const bool available = std::holds_alternative<status::Available>(state.status);

    std::vector<Node> ui;
    ui.push_back(element("h3")
                     .attr("style", fmt::format("margin: 0 0 12px 0; color: {}; font-size: {}; font-weight: {};",
                                                theme.text_primary, theme.font_size_lg, theme.font_weight_bold))
                     .add_text("Check for Updates"));
    for (Node& node : status_block(theme, state.status)) ui.push_back(std::move(node));
    // The notice is independent of the status and is added below it, so both can show together.
    if (state.notice) {
        ui.push_back(paragraph(
            fmt::format("margin: 4px 0; font-size: {}; color: {};", theme.font_size_md, theme.warning), *state.notice));
    }
    ui.push_back(element("hr").attr("style", styles::separator(theme)));
    // "Close" does not go through action_button because it has the secondary style and stays
    // enabled in every status, even during an install.
    ui.push_back(element("div")
                     .attr("style", "display: flex; gap: 8px;")
                     .add(action_button(theme, "Check Now", !checking && !installing, actions.on_check_now))
                     .add(action_button(theme, "Install Update", available, actions.on_install_update))
                     .add(element("button")
                              .attr("style", styles::secondary_button(theme))
                              .on(EventType::Click, [close = actions.on_update_close](const web_view::UiEvent&) { close(); })
                              .add_text("Close")));
    return ui;
}

// Texts and width come from the same snapshot, so they cannot disagree. While Downloading, 512 of
// 2048 bytes gives a width of 25%; on Verifying it drops to 0%.
std::vector<Node> UpdateProgressUi(const UpdateProgress& progress, const Theme& theme) {
    const PhaseTexts texts = phase_texts(progress);
    std::vector<Node> view;
    view.push_back(paragraph(
        fmt::format("margin: 8px 0; font-weight: {}; color: {};", theme.font_weight_bold, theme.text_primary),
        texts.title));
    // The fill must stay without a `position` of its own: the span inside is absolute and would
    // otherwise be confined to the fill. The 0.3s transition is shorter than the 500 ms tick, so
    // one step can finish before the next.
    Node fill = element("div")
                    .attr("style", fmt::format("height: 100%; background: {}; width: {}%; transition: width 0.3s; "
                                               "display: flex; align-items: center; justify-content: center;",
                                               theme.accent, update_percentage(progress)))
                    .add(element("span")
                             // Laid over the whole track, not the fill: in an empty or narrow fill the
                             // line would wrap into a sliver and be cut off.
                             .attr("style", fmt::format("font-size: 11px; color: {}; position: absolute; inset: 0; "
                                                        "display: flex; align-items: center; justify-content: center; "
                                                        "white-space: nowrap;",
                                                        theme.text_on_accent))
                             .add_text(texts.line));
    // `position: relative` makes the track the frame that the span's `inset: 0` refers to; without
    // it the line would spread over some outer element. `overflow: hidden` cuts the fill to the
    // rounded corners.
    view.push_back(element("div")
                       .attr("style", fmt::format("width: 100%; height: 20px; background: {}; border-radius: {}; "
                                                  "overflow: hidden; margin: 8px 0; position: relative;",
                                                  theme.bg_inset, theme.radius_sm))
                       .add(std::move(fill)));
    view.push_back(paragraph(
        fmt::format("margin: 4px 0; font-size: {}; color: {};", theme.font_size_sm, theme.text_muted), texts.detail));
    return view;
}

}  // namespace sorvel
