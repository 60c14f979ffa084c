#pragma once

// A root rendered into a headless document, with events fired under the page's rules: the same
// bubbling and stops, no click through a disabled control, the page's own value or check state
// set before an input or change event. Every event renders afterwards when the handlers asked for
// it, as the real host's next loop turn would. Tests render App-like components with it and click
// by key or text.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "web_view/dispatch.hpp"
#include "web_view/headless_document.hpp"
#include "web_view/root.hpp"

namespace web_view {

using FireResult = Dispatched;

class HeadlessHost {
public:
    // Renders the component at once.
    explicit HeadlessHost(Root::Component component);

    Root& root() { return root_; }
    const HeadlessDocument& document() const { return document_; }
    // Renders when a render was requested (by a write outside an event).
    void flush();

    FireResult fire(NodeId target, UiEvent event);
    FireResult click(NodeId target);
    // Types: sets the field's value, then an input event with it.
    FireResult input(NodeId target, std::string value);
    // Sets the value, then a change event (for select and text fields).
    FireResult change(NodeId target, std::string value);
    // Ticks or clears a checkbox, then a change event with "true" or "false".
    FireResult check(NodeId target, bool on);
    FireResult key_down(NodeId target, std::string key);
    FireResult drag(NodeId target, EventType type);
    FireResult drop(NodeId target, std::vector<std::filesystem::path> paths);
    // What the page reports when the user scrolls: the part of a windowed node on screen (there is
    // no layout here, so the test says which part); the node's window is drawn again when the part
    // nears the edge of what was drawn (stretch_for).
    FireResult scroll(NodeId target, VisiblePart visible);

    // The single node with this key / the first innermost element with this text; throws
    // std::runtime_error naming what was looked for when there is none.
    NodeId by_key(std::string_view key) const;
    NodeId by_text(std::string_view text) const;
    FireResult click_key(std::string_view key) { return click(by_key(key)); }
    FireResult click_text(std::string_view text) { return click(by_text(text)); }

private:
    HeadlessDocument document_;
    Root root_;
};

}  // namespace web_view
