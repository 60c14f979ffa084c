// The set-up offered right after a project was created: the metadata wizard and the audio labels,
// each an option row that one click flips.

#include "ui/dialog_frame.hpp"
#include "ui/dialogs.hpp"

namespace ovik::ui {

using web_view::Node;
namespace V = dialog_action;

namespace {

// Verb: the option's setter, which takes the new state.
template <class Verb>
Node setup_option(bool on, std::string name, std::string sub, const DialogHandlers& handlers) {
    std::vector<Node> texts;
    texts.push_back(web_view::element("div")
                        .cls("setup-option-text")
                        .add(span("project-option-name", std::move(name)))
                        .add(span("setup-option-sub", std::move(sub))));
    return toggle_row(on, handlers.run(Verb{!on}), handlers.checked<Verb>(), std::move(texts));
}

}  // namespace

std::vector<Node> setup_dialog(const AppState& state, const DialogEmit& emit) {
    if (!state.setup_dialog) return {};
    const SetupDialogState& d = *state.setup_dialog;
    const DialogHandlers on(state, DialogKind::Setup, emit);

    std::vector<Node> content;
    content.push_back(modal_sub("New project created. Set it up now, or skip and do it later from the header."));
    content.push_back(setup_option<V::SetSetupMetadataWizard>(
        d.metadata_wizard, "Set up Metadata Wizard",
        "Work out the naming convention from your files — one camera angle is enough.", on));
    content.push_back(setup_option<V::SetSetupAudioLabels>(
        d.audio_labels, "Set up Audio Labels", "Label each camera's audio channels (Mix, Iso, …) for naming.", on));

    std::vector<Node> out;
    out.push_back(modal("modal", "Set up " + d.project, std::move(content),
                        {button("btn primary", "Continue", on.run(V::ConfirmSetup{})), button("btn", "Skip", on.run(V::CloseSetup{}))}));
    return out;
}

}  // namespace ovik::ui
