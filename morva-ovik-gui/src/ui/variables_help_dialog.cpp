// The variables help: the pattern being edited, and the placeholders each with an "Insert" that
// appends it to the pattern.

#include <array>
#include <utility>

#include "ui/dialog_frame.hpp"
#include "ui/dialogs.hpp"

namespace ovik::ui {

using web_view::element;
using web_view::Node;
namespace V = dialog_action;

namespace {

// The placeholders offered, with what each stands for. "{package_name}" and "{uuid}" also work
// in a pattern but are not offered here.
constexpr std::array<std::pair<const char*, const char*>, 13> placeholders = {{
    {"{prefix}", "Static prefix typed above"},
    {"{date}", "Encoded date or package date"},
    {"{timecode_in}", "Start timecode"},
    {"{camera}", "Camera / angle identifier"},
    {"{project}", "Project segment from Wizard"},
    {"{series}", "Series segment from Wizard"},
    {"{rx}", "Record / episode segment from Wizard"},
    {"{group}", "Group from package regex"},
    {"{package_prefix}", "Project, regex prefix, or EVS prefix"},
    {"{take}", "Take from Wizard or EVS"},
    {"{original_8}", "Legacy prefix_camera identifier"},
    {"{resolution}", "HiRes / LoRes / etc."},
    {"{track}", "Track identifier, e.g. V01 / A01"},
}};

}  // namespace

// The optional text in the state is both the open flag and the pattern being edited. Unset gives
// an empty vector and so no dialog, while an empty text still opens it with an empty field.
std::vector<Node> variables_help_dialog(const AppState& state, const DialogEmit& emit) {
    if (!state.variables_help) return {};
    const DialogHandlers on(state, DialogKind::VariablesHelp, emit);

    // The height cap keeps the length of the placeholder table from setting the height of the
    // dialog.
    Node list = element("div").cls("learn-channels-list").attr("style", "margin-top: 12px; max-height: 260px;");
    for (const auto& [placeholder, description] : placeholders) {
        // The action carries the same text that the row shows, braces included, for example
        // "{date}".
        list.add(element("div")
                     .cls("learn-channel-row")
                     .add(element("code").add_text(placeholder))
                     .add(span("learn-hint", description))
                     .add(button("btn", "Insert", on.run(V::InsertPlaceholder{placeholder}))));
    }

    std::vector<Node> content;
    content.push_back(modal_sub("Click a placeholder to append it to the pattern."));
    // The field is filled from the state, and edits go back as SetVariablesPattern, so text
    // appended by "Insert" shows here once the dialog is built again.
    content.push_back(element("div")
                          .cls("learn-field")
                          .add(element("label").add_text("Pattern"))
                          .add(text_input(*state.variables_help, on.text<V::SetVariablesPattern>())));
    // The list was built first but belongs below the field. It is moved from here and must not be
    // used afterwards.
    content.push_back(std::move(list));

    std::vector<Node> out;
    // The buttons only emit. The modal goes away when the state's text is unset and this function
    // runs again.
    out.push_back(modal("modal modal-learn", "Variables help", std::move(content),
                        {button("btn primary", "OK", on.run(V::ApplyVariablesPattern{})),
                         button("btn", "Cancel", on.run(V::CloseVariablesHelp{}))}));
    return out;
}

}  // namespace ovik::ui
