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

// What an event did, as the headless host reports it to tests.
struct Dispatched {
    bool delivered = false;          // the target was in the tree and not blocked
    std::size_t handlers_called = 0;
    bool default_prevented = false;  // what the page would have done synchronously
};

// Finds the path to the target once, then the handlers on it, and calls them in order.
Dispatched dispatch(const std::vector<Node>& tree, NodeId target, const UiEvent& event);

}  // namespace web_view
