#pragma once

// The frame the eight dialogs share: the backdrop and the box with its title, the dialog's own
// content in the order it gives, and the row of action buttons. Neither the backdrop nor the box
// listens to anything, so a click beside the dialog or a key closes nothing; dialogs close only
// through their buttons.

#include <functional>
#include <string>
#include <vector>

#include "ui/dialog_action.hpp"
#include "web_view/node.hpp"

namespace ovik::ui {

// Handlers of one drawn dialog: each emits its verb stamped with the dialog's identity of this
// render (see dialog_action.hpp).
class DialogHandlers {
public:
    DialogHandlers(const AppState& state, DialogKind kind, DialogEmit emit)
        : shown_(dialog_identity(state, kind)), emit_(std::move(emit)) {}

    web_view::Handler run(DialogVerb verb) const;
    // A text field's input: the verb made of the arguments given here, then the field's text.
    template <class Verb, class... Leading>
    web_view::Handler text(Leading... leading) const {
        return from_event([=](const web_view::UiEvent& e) -> DialogVerb { return Verb{leading..., e.value}; });
    }
    // A checkbox's change: the verb with the box's new state ("true" means ticked).
    template <class Verb>
    web_view::Handler checked() const {
        return from_event([](const web_view::UiEvent& e) -> DialogVerb { return Verb{e.value == "true"}; });
    }

private:
    web_view::Handler from_event(std::function<DialogVerb(const web_view::UiEvent&)> verb_of) const;

    std::string shown_;
    DialogEmit emit_;
};

// "modal-overlay" holding the box ("modal", or "modal modal-learn") with the title first, the
// content in order inside "modal-body" and "modal-actions" last.
web_view::Node modal(std::string box_class, std::string title, std::vector<web_view::Node> content,
                     std::vector<web_view::Node> actions);

web_view::Node modal_sub(std::string text);
web_view::Node modal_note(std::string text);

// A button of the given classes ("btn primary", "btn option", ...) with a text; a disabled button
// gets no click.
web_view::Node button(std::string classes, std::string label, web_view::Handler on_click, bool disabled = false);
// The same, stopping the click first so that the row around it does not also act.
web_view::Node row_button(std::string classes, std::string label, web_view::Handler on_click, bool disabled = false);

// A click that goes no further than this element and does nothing else.
web_view::Node& stop_click_propagation(web_view::Node& node);

// "slash-option", or "slash-option selected" for the chosen option, with extra classes after it.
web_view::Node option_row(bool selected, web_view::Handler on_click, std::string extra_classes = {});

// A toggling option row: "label.wizard-angle-row" with a checkbox and the texts. One click
// anywhere in the row flips the option once: a click in the label (the box or its texts) stops
// before the row and reaches the box, whose change sets the option; a click on the row beside
// the label runs the row's own toggle.
web_view::Node toggle_row(bool on, web_view::Handler on_row_click, web_view::Handler on_box_change,
                          std::vector<web_view::Node> texts);

web_view::Node span(std::string classes, std::string text);
web_view::Node div(std::string classes, std::string text);
web_view::Node text_input(std::string value, web_view::Handler on_input);

}  // namespace ovik::ui
