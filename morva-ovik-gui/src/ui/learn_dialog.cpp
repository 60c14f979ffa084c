// The learn dialog: one camera at a time, its identifier and a label per audio channel, with a
// bar showing how far through the cameras the user is.

#include <charconv>

#include <fmt/format.h>

#include "ui/dialog_frame.hpp"
#include "ui/dialogs.hpp"

namespace ovik::ui {

using web_view::element;
using web_view::EventType;
using web_view::Node;
namespace V = dialog_action;

// Turns the zero-based step into a CSS width that counts the current camera as reached: step 0 of
// 3 gives 33.333336%, step 1 of 2 gives 50%, and the last step gives 100%.
std::string learn_progress_width(std::size_t step, std::size_t cameras) {
    // Zero cameras count as one, so the division below never has a zero divisor; step 0 then fills
    // the bar.
    const float n = static_cast<float>(cameras == 0 ? 1 : cameras);
    const float percent = static_cast<float>(step + 1) / n * 100.0F;
    // The shortest text that reads back as the same float: "33.333336", "50", "100".
    char buffer[32];
    // to_chars writes no terminating null, so the text's length has to come from the returned end
    // pointer. It also ignores the locale, which keeps the decimal separator the point that CSS
    // requires.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, percent).ptr;
    return fmt::format("width: {}%", std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

namespace {

// Builds the fields for one camera from the dialog state. Nothing typed is kept here: each input
// shows the state's value and reports edits through a handler made by `on`.
Node camera_body(const LearnDialogState& d, const LearnCamera& camera, const DialogHandlers& on) {
    Node list = element("div").cls("learn-channels-list");
    for (std::size_t i = 0; i < camera.channels.size(); ++i) {
        // The row's key is the channel's identifier, while its edit action carries the index i, so
        // the rows must stay in the order of `camera.channels` for a label to reach its own
        // channel.
        const LearnChannel& channel = camera.channels[i];
        list.add(element("div")
                     .cls("learn-channel-row")
                     .with_key(channel.channel)
                     .add(span("learn-channel-id", channel.channel))
                     .add(text_input(channel.label, on.text<V::SetLearnChannelLabel>(i)).attr("placeholder", "e.g. MixL")));
    }
    return element("div")
        .cls("modal-learn-body")
        .add(element("div")
                 .cls("learn-field")
                 .add(element("label").add_text("Camera identifier"))
                 .add(text_input(camera.key, on.text<V::SetLearnCameraKey>()))
                 .add(span("learn-hint", "Auto-detected: " + camera.camera)))
        .add(element("div")
                 .cls("learn-channels")
                 .add(element("div").cls("learn-channels-header").add(span("", "Channel")).add(span("", "Label")))
                 .add(std::move(list)))
        .add(element("label")
                 .cls("learn-toggle")
                 .add(element("input")
                          .attr("type", "checkbox")
                          .with_checked(d.use_labels)
                          .on(EventType::Change, on.checked<V::SetUseLearnedLabels>()))
                 .add_text("Use learned labels in filenames"));
}

}  // namespace

// Returns no nodes while the dialog is closed and exactly one modal while it is open. Everything
// drawn comes from `state`, so moving between cameras means drawing again with another `d.step`.
std::vector<Node> learn_dialog(const AppState& state, const DialogEmit& emit) {
    if (!state.learn_dialog) return {};
    const LearnDialogState& d = *state.learn_dialog;
    const DialogHandlers on(state, DialogKind::Learn, emit);
    const std::size_t n = d.cameras.size();

    std::vector<Node> content;
    content.push_back(modal_sub("Assign a label to each audio channel per camera/angle. Ovik remembers these for this project."));
    // The bar and its text both count from one: step 0 with three cameras reads "Camera 1 of 3".
    content.push_back(element("div")
                          .cls("modal-learn-progress")
                          .add(element("div")
                                   .cls("modal-learn-progress-track")
                                   .add(element("div").cls("modal-learn-progress-fill").attr("style", learn_progress_width(d.step, n))))
                          .add(span("modal-learn-progress-label", fmt::format("Camera {} of {}", d.step + 1, n))));
    // Keyed by the camera, so that the fields of one camera are never reused for the next.
    if (d.step < n) content.push_back(camera_body(d, d.cameras[d.step], on).with_key(d.cameras[d.step].camera));

    std::vector<Node> actions;
    actions.push_back(button("btn", "Previous", on.run(V::LearnPreviousCamera{}), d.step == 0));
    // Adding to the step, rather than subtracting from the unsigned count, avoids a wrap when
    // there are no cameras. With three cameras, steps 0 and 1 offer "Next camera" and step 2
    // offers "Apply"; with none, "Apply" is shown.
    if (d.step + 1 < n) {
        actions.push_back(button("btn primary", "Next camera", on.run(V::LearnNextCamera{})));
    } else {
        actions.push_back(button("btn primary", "Apply", on.run(V::SaveLearnedLabels{})));
    }
    actions.push_back(button("btn", "Cancel", on.run(V::CloseLearnDialog{})));

    std::vector<Node> out;
    out.push_back(modal("modal modal-learn", "Learn audio channels", std::move(content), std::move(actions)));
    return out;
}

}  // namespace ovik::ui
