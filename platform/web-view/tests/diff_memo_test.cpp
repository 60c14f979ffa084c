// Memoized subtrees: when the root gives up the old tree, a matched node whose memo key is the old
// one's keeps the old subtree without the diff walking it. The operations must be exactly those of
// the full walk whenever the component keeps its promise (same key, same subtree).

#include <gtest/gtest.h>

#include <functional>

#include "diff_support.hpp"
#include "random_trees.hpp"
#include "web_view/dispatch.hpp"

namespace web_view {
namespace {

using testing::describe_all;
using testing::fresh_render;
using testing::matches_tree;
using testing::RandomTrees;

// Marks every element with a key made from its own subtree's rendering: equal keys, equal subtrees.
void memoize_by_content(std::vector<Node>& tree) {
    for (auto& node : tree) {
        if (node.is_text()) continue;
        memoize_by_content(node.children);
        node.memo(std::hash<std::string>{}(fresh_render({node})) | 1);
    }
}

TEST(DiffMemo, KeptPromisesGiveTheOperationsOfTheFullWalk) {
    for (unsigned seed = 0; seed < 2000; ++seed) {
        RandomTrees random(seed);
        std::vector<Node> first = random.tree();
        std::vector<Node> second = random.tree();
        memoize_by_content(first);
        memoize_by_content(second);

        // The full walk, with the old tree kept.
        IdSource walk_ids;
        std::vector<Node> walk_old = first;
        (void)diff_children(mount_id, {}, walk_old, walk_ids);
        std::vector<Node> walk_fresh = second;
        const auto walked = diff_children(mount_id, walk_old, walk_fresh, walk_ids);

        // The same pair with the old tree given up.
        IdSource ids;
        HeadlessDocument document;
        std::vector<Node> old = first;
        document.apply(diff_children(mount_id, {}, old, ids));
        std::vector<Node> fresh = second;
        const auto taken = diff_children(mount_id, std::move(old), fresh, ids);
        document.apply(taken);

        ASSERT_EQ(taken, walked) << "seed " << seed << "\n" << describe_all(taken) << "--\n" << describe_all(walked);
        ASSERT_TRUE(document.faults().empty()) << "seed " << seed;
        ASSERT_EQ(document.serialize(), fresh_render(second)) << "seed " << seed;
        ASSERT_TRUE(matches_tree(document, fresh)) << "seed " << seed;
    }
}

std::vector<Node> memo_rows(int changed_row, int version_of_changed, int& clicks_of_old) {
    std::vector<Node> out;
    for (int i = 0; i < 3; ++i) {
        const bool changed = i == changed_row;
        out.push_back(element("div")
                          .with_key(std::to_string(i))
                          .memo(changed ? static_cast<std::uint64_t>(version_of_changed) : 1)
                          .add(element("span")
                                   .cls("name")
                                   .on(EventType::Click, [&clicks_of_old](const UiEvent&) { ++clicks_of_old; })
                                   .add_text(changed ? "new" : "row " + std::to_string(i))));
    }
    return {element("div").add(std::move(out))};
}

TEST(DiffMemo, AnUnchangedRowKeepsItsOldSubtreeAndTheChangedOneIsWalked) {
    int clicks_of_first = 0, clicks_of_second = 0;
    IdSource ids;
    std::vector<Node> old = memo_rows(-1, 1, clicks_of_first);
    (void)diff_children(mount_id, {}, old, ids);
    const NodeId kept_text = old[0].children[0].children[0].children[0].id;

    std::vector<Node> fresh = memo_rows(2, 2, clicks_of_second);
    const auto ops = diff_children(mount_id, std::move(old), fresh, ids);

    const NodeId changed_text = fresh[0].children[2].children[0].children[0].id;
    EXPECT_EQ(ops, (std::vector<Operation>{op::SetText{changed_text, "new"}}));
    EXPECT_EQ(fresh[0].children[0].children[0].children[0].id, kept_text);
    // The kept row's descendants are the old ones, handlers included: the promise says they do
    // the same.
    dispatch(fresh, fresh[0].children[0].children[0].id, UiEvent{});
    dispatch(fresh, fresh[0].children[2].children[0].id, UiEvent{});
    EXPECT_EQ(clicks_of_first, 1);
    EXPECT_EQ(clicks_of_second, 1);
}

TEST(DiffMemo, AKeptOldTreeIsWalkedWhateverTheKeys) {
    // With the old tree kept (the const overload) the key is only a hint: a broken promise still
    // shows in the operations.
    int clicks = 0;
    IdSource ids;
    std::vector<Node> old = memo_rows(2, 1, clicks);
    (void)diff_children(mount_id, {}, old, ids);
    std::vector<Node> fresh = memo_rows(-1, 1, clicks);
    const auto ops = diff_children(mount_id, old, fresh, ids);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<op::SetText>(ops[0]));
}

}  // namespace
}  // namespace web_view
