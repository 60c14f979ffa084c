#pragma once

// Event dispatch over the last rendered tree, the same for the page and the headless host.
//
// The page reports only the id of the nearest node under the event. Here the event bubbles from
// that node up to the root: every listener of the event's type is called, nearest first, until a
// listener that stops propagation (so a card's remove button does not also select the card). An
// event for a node that is no longer in the tree is dropped, and so is a click on or inside a
// disabled control, which the browser would not deliver either.

#include <vector>

#include "web_view/node.hpp"

namespace web_view {

// The nodes from a top-level node down to the one with this id; empty when it is not in the tree.
std::vector<const Node*> path_to(const std::vector<Node>& tree, NodeId id);

// Whether the page must call preventDefault, decided on the same path with the same stops
// (a context menu is always prevented: the program shows none).
bool default_prevented(const std::vector<const Node*>& path, EventType type);

// Whether a click on the end of the path is swallowed by a disabled control on it.
bool blocked_by_disabled(const std::vector<const Node*>& path, EventType type);

// The handlers that the event reaches, nearest first, copied so that they may change the state
// (and so the tree) while they run.
std::vector<Handler> handlers_for(const std::vector<const Node*>& path, EventType type);

// What an event did, as the headless host reports it to tests.
struct Dispatched {
    bool delivered = false;          // the target was in the tree and not blocked
    std::size_t handlers_called = 0;
    bool default_prevented = false;  // what the page would have done synchronously
};

// Finds the path to the target once, then the handlers on it, and calls them in order.
Dispatched dispatch(const std::vector<Node>& tree, NodeId target, const UiEvent& event);

}  // namespace web_view
