#include "ui/dialog_frame.hpp"

namespace ovik::ui {

using web_view::element;
using web_view::EventType;
using web_view::Handler;
using web_view::Node;
using web_view::UiEvent;

Handler DialogHandlers::run(DialogVerb verb) const {
    return [emit = emit_, action = DialogAction{std::move(verb), shown_}](const UiEvent&) { emit(action); };
}

Handler DialogHandlers::from_event(std::function<DialogVerb(const UiEvent&)> verb_of) const {
    return [emit = emit_, shown = shown_, verb_of = std::move(verb_of)](const UiEvent& e) {
        emit(DialogAction{verb_of(e), shown});
    };
}

Node modal(std::string box_class, std::string title, std::vector<Node> content, std::vector<Node> actions) {
    Node box = element("div").cls(box_class);
    box.add(div("modal-title", std::move(title)));
    // The content scrolls between the title and the buttons, which a box as tall as the window
    // keeps in sight (dialogs_fit_test.cpp).
    box.add(element("div").cls("modal-body").add(std::move(content)));
    box.add(element("div").cls("modal-actions").add(std::move(actions)));
    return element("div").cls("modal-overlay").add(std::move(box));
}

Node modal_sub(std::string text) { return div("modal-sub", std::move(text)); }
Node modal_note(std::string text) { return div("modal-note", std::move(text)); }

Node button(std::string classes, std::string label, Handler on_click, bool disabled) {
    return element("button")
        .cls(classes)
        .attr_if(disabled, "disabled")
        .on(EventType::Click, std::move(on_click))
        .add_text(std::move(label));
}

Node row_button(std::string classes, std::string label, Handler on_click, bool disabled) {
    return element("button")
        .cls(classes)
        .attr_if(disabled, "disabled")
        .on(EventType::Click, std::move(on_click), {.stop_propagation = true})
        .add_text(std::move(label));
}

Node& stop_click_propagation(Node& node) { return node.on(EventType::Click, nullptr, {.stop_propagation = true}); }

Node option_row(bool selected, Handler on_click, std::string extra_classes) {
    Node row = element("div").cls("slash-option");
    if (!extra_classes.empty()) row.cls(extra_classes);
    if (selected) row.cls("selected");
    row.on(EventType::Click, std::move(on_click));
    return row;
}

Node toggle_row(bool on, Handler on_row_click, Handler on_box_change, std::vector<Node> texts) {
    Node box = element("input").attr("type", "checkbox").with_checked(on).on(EventType::Change, std::move(on_box_change));
    stop_click_propagation(box);
    // The browser answers a click on a label's text with a second click, on its checkbox, whose
    // change already flips the option; were the label's own click to reach the row too, a
    // toggling row would flip twice and stay as it was.
    Node label = element("label").cls("wizard-angle-row");
    stop_click_propagation(label);
    return option_row(on, std::move(on_row_click)).add(std::move(label).add(std::move(box)).add(std::move(texts)));
}

Node span(std::string classes, std::string text) {
    Node node = element("span");
    if (!classes.empty()) node.cls(classes);
    return std::move(node).add_text(std::move(text));
}

Node div(std::string classes, std::string text) {
    Node node = element("div");
    if (!classes.empty()) node.cls(classes);
    return std::move(node).add_text(std::move(text));
}

Node text_input(std::string value, Handler on_input) {
    return element("input").attr("type", "text").with_value(std::move(value)).on(EventType::Input, std::move(on_input));
}

}  // namespace ovik::ui
