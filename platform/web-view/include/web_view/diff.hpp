#pragma once

// The keyed diff: turns the last rendered tree and a fresh one into a short list of operations.
//
// Identity is tag plus key: a matched node keeps its id (and in the page its element, focus and
// caret), anything else is created anew. Among siblings the first node with a key matches the old
// node with that key; a later duplicate, and every node without a key, matches the old sibling at
// the same position when tag and key agree. Duplicates therefore never fail and never swap rows.
// Moves are sent only when the matched siblings changed order, and then only for those outside
// the longest run already in order. Properties are compared with the previous tree, never with
// the page, except that a value the page itself just reported is not written back to it.

#include <optional>
#include <unordered_map>
#include <vector>

#include "web_view/node.hpp"
#include "web_view/operations.hpp"
#include "web_view/windowed_list.hpp"

namespace web_view {

// Hands out node ids; one per root, for its whole life.
struct IdSource {
    NodeId next = 1;
    NodeId take() { return next++; }
};

// The values the page reported in input and change events since the last render, by node id:
// a property equal to what the page already shows is not written to it again.
using ReportedValues = std::unordered_map<NodeId, std::string>;

// Of a windowed node (Node::window): what the page last reported on screen, and the stretch the
// last render drew for that part. A windowed node the page has not reported yet is drawn for
// `unreported_part`, and that stretch is not kept.
struct WindowState {
    std::optional<VisiblePart> visible;
    std::optional<DrawnStretch> drawn;
};
using WindowStates = std::unordered_map<NodeId, WindowState>;

// What a diff reads of the page, and what it tells about the windowed nodes it drew.
struct PageReports {
    const ReportedValues* values = nullptr;
    WindowStates* windows = nullptr;          // when set, each windowed node drawn notes its stretch
    std::vector<NodeId>* windowed = nullptr;  // when set, gets the id of every windowed node drawn
};

// Diffs the children of `parent`: `old` as last rendered (ids set), `fresh` just built. Gives
// every node of `fresh` its id and returns the operations that turn the one into the other.
std::vector<Operation> diff_children(NodeId parent, const std::vector<Node>& old, std::vector<Node>& fresh,
                                     IdSource& ids, const ReportedValues& reported = {});
// The same, consuming the old tree, which the root's render drops right after. Memoized children
// (Node::memo_children) move over instead of being copied; and where a matched pair of nodes has
// the same non-zero memo key (Node::memo_key), the fresh node takes the old node's id and
// descendants (ids, handlers and all) without the diff walking them. `old` is left holding an
// unspecified mix of both trees, to be dropped.
std::vector<Operation> diff_children(NodeId parent, std::vector<Node>&& old, std::vector<Node>& fresh, IdSource& ids,
                                     const ReportedValues& reported = {});
// The same, with what the page reported of its windowed nodes.
std::vector<Operation> diff_children(NodeId parent, std::vector<Node>&& old, std::vector<Node>& fresh, IdSource& ids,
                                     PageReports page);

}  // namespace web_view
