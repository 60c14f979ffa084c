/*
 * Draws the top bar from the view and decides which of its buttons can be used. header_buttons
 * derives both flags from the selected job's readiness and the naming mode, and header turns a
 * false flag into the button's disabled attribute. Clicks change no state here: each one is wired
 * to emit a ui_action through view.emit.
 */
#include "ui/header.hpp"

#include "state/display.hpp"
#include "ui/icon.hpp"

namespace ovik::ui {

using web_view::element;
using web_view::EventType;
using web_view::Node;

bool selected_job_ready(const AppState& state) {
    const SourceJob* job = find_selected_job(state);
    // The null test comes first because the other two read through the pointer. A Ready job
    // without a scan still counts as not ready.
    return job != nullptr && job->scan.has_value() && std::holds_alternative<job_status::Ready>(job->status);
}

HeaderButtons header_buttons(const AppState& state) {
    const bool ready = selected_job_ready(state);
    // In a mode other than Variables, a ready job gives Wizard off and Learn on; without a ready
    // job both are off.
    return {.wizard_enabled = ready && state.settings.mode == NamingMode::Variables, .learn_enabled = ready};
}

Node header(const AppView& view) {
    const HeaderButtons buttons = header_buttons(view.state);
    auto brand = [](const char* cls, const char* text) { return element("span").cls(cls).add_text(text); };

    Node brand_row = element("div").cls("brand-row");
    brand_row.add(brand("brand-morva", "Morva"))
        .add(brand("brand-separator", "|"))
        .add(brand("brand-app", "Ovik"))
        .add(brand("brand-separator", "|"))
        .add(element("button")
                 .cls("project-display")
                 .attr("title", "Switch project")
                 .on(EventType::Click, emits(view.emit, ui_action::OpenProjectDialog{}))
                 .add_text(project_display_name(view.state.current_project))
                 .add(element("span").cls("project-caret").add(icon("expand_more", 13))));

    Node actions = element("div").cls("header-actions");
    // Wizard and Learn keep their click handlers while disabled; the attribute alone makes the
    // browser withhold the click, as the handlers don't look at the flags themselves.
    actions
        .add(element("button")
                 .cls("header-btn")
                 .attr("title", "Naming convention wizard")
                 .attr_if(!buttons.wizard_enabled, "disabled")
                 .on(EventType::Click, emits(view.emit, ui_action::OpenWizard{}))
                 .add(icon("auto_fix_high", 18))
                 .add_text("Wizard"))
        .add(element("button")
                 .cls("header-btn")
                 .attr("title", "Learn audio channel labels")
                 .attr_if(!buttons.learn_enabled, "disabled")
                 .on(EventType::Click, emits(view.emit, ui_action::OpenLearn{}))
                 .add(icon("audio_file", 18))
                 .add_text("Learn"))
        .add(element("button")
                 .cls("header-btn icon-btn")
                 .attr("title", "About Morva | Ovik")
                 .attr("aria-label", "About Morva | Ovik")
                 .on(EventType::Click, emits(view.emit, ui_action::OpenAbout{}))
                 .add(icon("info", 18)));

    return element("header")
        .cls("header")
        .add(element("img").attr("src", view.resources.icon_data_url).attr("alt", "Ovik"))
        .add(std::move(brand_row))
        .add(std::move(actions));
}

}  // namespace ovik::ui
