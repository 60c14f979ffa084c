// The "/" dialog: the package name being decided, the three handlings each with the file name it
// gives, and the buttons that apply the choice to this name, to all of the job's names, or to all
// of them and to the show.

#include <array>

#include <fmt/format.h>

#include "ui/dialog_frame.hpp"
#include "ui/dialogs.hpp"

namespace ovik::ui {

using web_view::Node;
namespace V = dialog_action;

std::vector<Node> slash_dialog(const AppState& state, const DialogEmit& emit) {
    if (!state.slash_dialog) return {};
    const SlashDialogState& d = *state.slash_dialog;
    const DialogHandlers on(state, DialogKind::Slash, emit);

    struct Option {
        SlashMode mode;
        const char* label;
        const std::string& preview;
    };
    const std::array<Option, 3> options = {{{SlashMode::Left, "Take Left", d.preview_left},
                                            {SlashMode::Right, "Take Right", d.preview_right},
                                            {SlashMode::Combine, "Combine", d.preview_combine}}};

    std::vector<Node> content;
    content.push_back(modal_sub(d.name));
    for (const auto& option : options) {
        const std::string value(choice_text(option.mode));
        // Only the button picks: the previews stand side by side whatever is chosen.
        content.push_back(web_view::element("div")
                              .cls(d.choice == option.mode ? "slash-option selected" : "slash-option")
                              .with_key(value)
                              .add(button("btn option", option.label, on.run(V::SetSlashChoice{value})))
                              .add(span("slash-preview", option.preview)));
    }
    if (!d.remaining.empty()) {
        content.push_back(modal_note(fmt::format(
            "{} more package name(s) with '/' after this one — OK steps through them, Apply to All uses this choice for "
            "everything, Remember also saves it as this show's default.",
            d.remaining.size())));
    }

    std::vector<Node> out;
    out.push_back(modal("modal", "'/' found in package name", std::move(content),
                        {button("btn primary", "OK", on.run(V::ApplySlashChoice{})),
                         button("btn primary", "Apply to All", on.run(V::ApplySlashChoiceToAll{})),
                         button("btn primary", "Remember", on.run(V::RememberSlashChoice{}))
                             .attr("title", "Use for all '/' names in this job and remember as this show's default (OVK-0014)")}));
    return out;
}

}  // namespace ovik::ui
