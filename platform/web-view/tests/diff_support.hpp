#pragma once

// Helpers for the diff tests: render trees into a headless document and compare.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web_view/diff.hpp"
#include "web_view/headless_document.hpp"
#include "web_view/operations.hpp"

namespace web_view::testing {

// Keyed rows <li key=k>k</li>, one per key.
inline std::vector<Node> rows(const std::vector<std::string>& keys) {
    std::vector<Node> out;
    for (const auto& k : keys) out.push_back(element("li").with_key(k).add_text(k));
    return out;
}

inline std::vector<Node> in_list(std::vector<Node> items) { return {element("ul").add(std::move(items))}; }

// The document a fresh render of the tree gives.
inline std::string fresh_render(std::vector<Node> tree) {
    IdSource ids;
    HeadlessDocument document;
    document.apply(diff_children(mount_id, {}, tree, ids));
    return document.serialize();
}

// A document rendered from `old`, the diff from `old` to `fresh`, applied.
struct Patched {
    HeadlessDocument document;
    IdSource ids;
    std::vector<Node> old;
    std::vector<Operation> ops;

    explicit Patched(std::vector<Node> first) : old(std::move(first)) {
        document.apply(diff_children(mount_id, {}, old, ids));
    }
    // Diffs to the next tree, applies the operations and keeps the tree for the next step.
    const std::vector<Operation>& to(std::vector<Node> fresh, const ReportedValues& reported = {}) {
        ops = diff_children(mount_id, old, fresh, ids, reported);
        document.apply(ops);
        old = std::move(fresh);
        return ops;
    }
};

// Every node of the tree is the document's node with the same id, in the same place.
inline ::testing::AssertionResult matches_tree(const HeadlessDocument& document, const std::vector<Node>& tree,
                                               NodeId parent = mount_id) {
    const auto& children = document.node(parent).children;
    if (children.size() != tree.size()) {
        return ::testing::AssertionFailure() << "node " << parent << " has " << children.size() << " children, the tree "
                                             << tree.size();
    }
    for (std::size_t i = 0; i < tree.size(); ++i) {
        if (children[i] != tree[i].id) {
            return ::testing::AssertionFailure() << "child " << i << " of " << parent << " is " << children[i]
                                                 << ", the tree says " << tree[i].id;
        }
        const auto& node = document.node(children[i]);
        if (node.tag != tree[i].tag || node.key != tree[i].key) {
            return ::testing::AssertionFailure() << "node " << node.id << " is <" << node.tag << " " << node.key << ">";
        }
        if (auto inner = matches_tree(document, tree[i].children, tree[i].id); !inner) return inner;
    }
    return ::testing::AssertionSuccess();
}

inline std::string describe_all(const std::vector<Operation>& ops) {
    std::string out;
    for (const auto& o : ops) out += describe(o) + "\n";
    return out;
}

}  // namespace web_view::testing
