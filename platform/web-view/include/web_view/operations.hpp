#pragma once

// The closed set of patch operations that turn the page's document from one render into the next.
// The page applies them in order with DOM calls (never markup), and so does the headless document.
// Every id named by an operation is in the document when the operation is applied: a node is
// created or moved before a sibling that is already in its final place, or appended (before 0).

#include <optional>
#include <string>
#include <variant>

#include "web_view/node.hpp"

namespace web_view {

namespace op {
// Creates an element (a text node when `tag` is empty, holding `text`) and inserts it into
// `parent` before `before`, or at the end when `before` is 0. `key` is carried for queries only.
struct Create {
    NodeId id = 0;
    NodeId parent = mount_id;
    NodeId before = 0;
    std::string tag;
    std::string text;
    std::string key;
    bool operator==(const Create&) const = default;
};
// Removes the node and its whole subtree; their ids are never used again.
struct Remove {
    NodeId id = 0;
    bool operator==(const Remove&) const = default;
};
// Moves a node already in the document to `parent` before `before` (0: at the end).
struct Move {
    NodeId id = 0;
    NodeId parent = mount_id;
    NodeId before = 0;
    bool operator==(const Move&) const = default;
};
struct SetAttribute {
    NodeId id = 0;
    std::string name;
    std::string value;
    bool operator==(const SetAttribute&) const = default;
};
struct RemoveAttribute {
    NodeId id = 0;
    std::string name;
    bool operator==(const RemoveAttribute&) const = default;
};
// A text node's text.
struct SetText {
    NodeId id = 0;
    std::string text;
    bool operator==(const SetText&) const = default;
};
// The "value" or "checked" property ("true" or "false" for checked). No value: the node no longer
// declares the property, which goes back to its default (empty, unticked).
struct SetProperty {
    NodeId id = 0;
    std::string name;
    std::optional<std::string> value;
    bool operator==(const SetProperty&) const = default;
};
// The events the node listens to and what the page does synchronously for each (see
// listener_spec): the page needs it for preventDefault and to stop reporting past a stop.
struct SetListeners {
    NodeId id = 0;
    std::string spec;
    bool operator==(const SetListeners&) const = default;
};
}  // namespace op

using Operation = std::variant<op::Create, op::Remove, op::Move, op::SetAttribute, op::RemoveAttribute, op::SetText,
                               op::SetProperty, op::SetListeners>;

// The listener spec of a node as the page reads it: one space-separated word per listener,
// "click", "dragover!p" (preventDefault), "click!s" (stop propagation), "drop!ps" (both).
std::string listener_spec(const std::vector<Listener>& listeners);

// One operation as readable text, for test failures and logs.
std::string describe(const Operation& operation);

}  // namespace web_view
