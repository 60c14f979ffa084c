// The metadata wizard: the camera-angle screen while `angles` is set, else the naming screen with
// one button per part of the name, each showing the part's role; a click gives it the next role.

#include <array>

#include <fmt/format.h>

#include "ui/dialog_frame.hpp"
#include "ui/dialogs.hpp"

namespace ovik::ui {

using web_view::element;
using web_view::Node;
namespace V = dialog_action;

namespace {

// The labels of the roles, in the order Segment's values and its cycle run.
constexpr std::array<const char*, 8> role_labels = {"Project", "Series", "Date", "Camera", "RX/EP", "Timecode", "Take", "Ignore"};

// `d.angles` must be set, as it is dereferenced without a check; wizard_dialog picks this screen
// only then. Rows are named to the actions by their index, so they must be shown in the order the
// state holds them.
std::vector<Node> angle_screen(const WizardDialogState& d, const DialogHandlers& on) {
    std::vector<Node> content;
    content.push_back(modal_sub("Choose which camera angles the wizard should look at. One angle is usually enough to work "
                                "out the naming — the convention applies to the whole project."));
    // Stays false when no row is ticked, which disables "Continue" below. This agrees with
    // confirm_wizard_angles, which changes nothing when it gathers no names.
    bool any_checked = false;
    for (std::size_t i = 0; i < d.angles->size(); ++i) {
        const WizardAngle& row = (*d.angles)[i];
        any_checked = any_checked || row.checked;
        std::vector<Node> texts;
        texts.push_back(span("project-option-name", "Camera " + row.camera));
        texts.push_back(span("wizard-angle-count", fmt::format("{} name(s)", row.names.size())));
        // Both handlers emit the same flip, not a new state as a setter would. One click must
        // therefore reach only one of them, since two flips cancel out. The camera can serve as
        // the key because wizard_angles makes one row per camera.
        content.push_back(toggle_row(row.checked, on.run(V::ToggleWizardAngle{i}),
                                     on.run(V::ToggleWizardAngle{i}), std::move(texts))
                              .with_key(row.camera));
    }
    std::vector<Node> out;
    out.push_back(modal("modal", "Project Wizard — files to analyse", std::move(content),
                        {button("btn primary", "Continue", on.run(V::ConfirmWizardAngles{}), !any_checked),
                         button("btn", "Cancel", on.run(V::SkipWizardName{}))}));
    return out;
}

// A name that could not be cut has no parts, and then the screen shows just the name, its preview
// and the controls below.
std::vector<Node> naming_screen(const WizardDialogState& d, const DialogHandlers& on) {
    std::vector<Node> content;
    content.push_back(modal_sub("Ovik can't read this package name. Confirm what each part means — click a part's label to change it."));
    content.push_back(modal_sub(d.name));
    for (std::size_t i = 0; i < d.parts.size(); ++i) {
        const WizardPart& part = d.parts[i];
        // The key is the index, as two parts can have the same text: "A_A" would otherwise give
        // the key "A" twice. The role's number picks the label, so Segment and role_labels must
        // keep the same order; a value past the table makes at() throw.
        content.push_back(element("div")
                              .cls("slash-option selected")
                              .with_key(std::to_string(i))
                              .add(button("btn option", role_labels.at(static_cast<std::size_t>(part.role)),
                                          on.run(V::CycleWizardPartRole{i}))
                                       .attr("title", "Click to change what this part means"))
                              .add(span("slash-preview", part.text)));
    }
    // The preview is only shown here. It is worked out when the step is built and again when a
    // role changes.
    content.push_back(modal_sub("Preview: " + d.preview));
    // `remaining` leaves out the name on screen, so with three names in all the first screen
    // counts 2 and the last one has no note.
    if (!d.remaining.empty()) {
        content.push_back(modal_note(fmt::format("{} more unreadable package name(s) after this one — OK steps through them, "
                                                 "Skip leaves this one as-is.",
                                                 d.remaining.size())));
    }
    // Passed along with the buttons, ahead of "OK". Ticking it only sets a flag in the state,
    // which is read when the name is confirmed.
    Node remember = element("label")
                        .cls("modal-sub")
                        .attr("style", "display: flex; align-items: center; gap: 6px; margin-right: auto;")
                        .add(element("input")
                                 .attr("type", "checkbox")
                                 .with_checked(d.remember)
                                 .on(web_view::EventType::Change, on.checked<V::SetWizardRemember>()))
                        .add_text("Remember for this show");
    std::vector<Node> out;
    out.push_back(modal("modal", "New naming convention", std::move(content),
                        {std::move(remember), button("btn primary", "OK", on.run(V::ConfirmWizardNames{})),
                         button("btn", "Skip", on.run(V::SkipWizardName{}))}));
    return out;
}

}  // namespace

// No wizard state means no dialog. Both screens share one dialog kind, and whether `angles` is set
// is all that tells them apart, so a new step without angles is enough to switch to naming.
std::vector<Node> wizard_dialog(const AppState& state, const DialogEmit& emit) {
    if (!state.wizard_dialog) return {};
    const DialogHandlers on(state, DialogKind::Wizard, emit);
    return state.wizard_dialog->angles ? angle_screen(*state.wizard_dialog, on) : naming_screen(*state.wizard_dialog, on);
}

}  // namespace ovik::ui
