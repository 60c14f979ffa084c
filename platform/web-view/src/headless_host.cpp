/*
 * Drives a component without a browser: it renders into an in-memory document, passes simulated
 * user events to the root and renders again when asked to. Each event method first puts the field
 * state in the document where the gesture changes it, then goes through fire, so lookups
 * afterwards see the updated tree.
 */
#include "web_view/headless_host.hpp"

namespace web_view {

HeadlessHost::HeadlessHost(Root::Component component) : root_(std::move(component), document_, nullptr) {
    root_.render();
}

// Renders at most once per call, and not at all when no render was requested.
void HeadlessHost::flush() {
    if (root_.render_requested()) root_.render();
}

FireResult HeadlessHost::fire(NodeId target, UiEvent event) {
    // Changes requested earlier are rendered first, so the event meets a current tree. The second
    // flush shows what the handlers changed; the result returned describes the delivery before it.
    flush();
    const FireResult result = root_.deliver(target, std::move(event));
    flush();
    return result;
}

FireResult HeadlessHost::click(NodeId target) { return fire(target, UiEvent{EventType::Click}); }

FireResult HeadlessHost::input(NodeId target, std::string value) {
    // A browser changes the field before it reports the event, so the document is updated first.
    // The value is copied here because the event takes it over on the next line.
    document_.set_user_value(target, value);
    return fire(target, UiEvent{EventType::Input, std::move(value)});
}

FireResult HeadlessHost::change(NodeId target, std::string value) {
    document_.set_user_value(target, value);
    return fire(target, UiEvent{EventType::Change, std::move(value)});
}

FireResult HeadlessHost::check(NodeId target, bool on) {
    document_.set_user_checked(target, on);
    // The new state travels as the text "true" or "false" in the event, the same spelling the
    // checked property uses.
    return fire(target, UiEvent{EventType::Change, on ? "true" : "false"});
}

FireResult HeadlessHost::key_down(NodeId target, std::string key) {
    UiEvent event{EventType::KeyDown};
    event.key = std::move(key);
    return fire(target, std::move(event));
}

FireResult HeadlessHost::drag(NodeId target, EventType type) { return fire(target, UiEvent{type}); }

FireResult HeadlessHost::drop(NodeId target, std::vector<std::filesystem::path> paths) {
    UiEvent event{EventType::Drop};
    event.paths = std::move(paths);
    return fire(target, std::move(event));
}

FireResult HeadlessHost::scroll(NodeId target, VisiblePart visible) {
    UiEvent event{EventType::Scroll};
    event.visible = visible;
    return fire(target, std::move(event));
}

// A key must identify exactly one node here: none or several both throw, with the number found in
// the message.
NodeId HeadlessHost::by_key(std::string_view key) const {
    const auto found = document_.by_key(key);
    if (found.size() != 1) {
        throw std::runtime_error("expected one node with key \"" + std::string(key) + "\", found " +
                                 std::to_string(found.size()));
    }
    return found.front();
}

// Unlike by_key, several matches are accepted and the first in document order is returned; only no
// match throws.
NodeId HeadlessHost::by_text(std::string_view text) const {
    const auto found = document_.by_text(text);
    if (found.empty()) throw std::runtime_error("no element with the text \"" + std::string(text) + "\"");
    return found.front();
}

}  // namespace web_view
