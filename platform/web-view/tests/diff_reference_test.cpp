// The reference check: for many random pairs of trees, patching the first tree's document with
// the diff must give exactly the document of a fresh render of the second, with every kept node
// still the same node. Keys are drawn from a small pool, so duplicates, moves, replacements and
// mixed keyed and unkeyed siblings all occur.

#include <gtest/gtest.h>

#include "diff_support.hpp"
#include "random_trees.hpp"

namespace web_view {
namespace {

using testing::describe_all;
using testing::fresh_render;
using testing::matches_tree;
using testing::Patched;
using testing::RandomTrees;

TEST(DiffReference, PatchingGivesTheFreshRenderForRandomPairs) {
    for (unsigned seed = 0; seed < 3000; ++seed) {
        RandomTrees random(seed);
        std::vector<Node> first = random.tree();
        std::vector<Node> second = random.tree();
        const std::string expected = fresh_render(second);

        Patched patched(std::move(first));
        const auto ops = patched.to(std::move(second));
        ASSERT_TRUE(patched.document.faults().empty()) << "seed " << seed << ": " << patched.document.faults().front();
        ASSERT_EQ(patched.document.serialize(), expected) << "seed " << seed << "\n" << describe_all(ops);
        ASSERT_TRUE(matches_tree(patched.document, patched.old)) << "seed " << seed;
    }
}

TEST(DiffReference, ATreeDiffedWithItselfGivesNoOperation) {
    for (unsigned seed = 0; seed < 500; ++seed) {
        RandomTrees one(seed), again(seed);
        Patched patched(one.tree());
        EXPECT_TRUE(patched.to(again.tree()).empty()) << "seed " << seed;
    }
}

TEST(DiffReference, AChainOfRendersStaysInStep) {
    // A long life of one root: ids keep being handed out and removed nodes never come back.
    RandomTrees random(7);
    Patched patched(random.tree());
    for (int step = 0; step < 400; ++step) {
        std::vector<Node> next = random.tree();
        const std::string fresh = fresh_render(next);  // the handlers are empty: a copy renders the same
        patched.to(std::move(next));
        ASSERT_TRUE(patched.document.faults().empty()) << "step " << step;
        ASSERT_EQ(patched.document.serialize(), fresh) << "step " << step;
        ASSERT_TRUE(matches_tree(patched.document, patched.old)) << "step " << step;
    }
}

// The check itself must catch a fault: every single operation of a diff is needed, so leaving any
// one out, or pointing a placement at the wrong sibling, shows in the document.
TEST(DiffReference, OneBrokenOperationIsCaught) {
    for (unsigned seed = 0; seed < 300; ++seed) {
        RandomTrees random(seed);
        std::vector<Node> first = random.tree();
        std::vector<Node> second = random.tree();
        const std::string expected = fresh_render(second);
        IdSource ids;
        std::vector<Node> old = first;
        (void)diff_children(mount_id, {}, old, ids);
        std::vector<Node> fresh = second;
        const auto ops = diff_children(mount_id, old, fresh, ids);

        for (std::size_t dropped = 0; dropped < ops.size(); ++dropped) {
            HeadlessDocument document;
            IdSource again;
            std::vector<Node> replay = first;
            document.apply(diff_children(mount_id, {}, replay, again));
            std::vector<Operation> faulty = ops;
            faulty.erase(faulty.begin() + static_cast<std::ptrdiff_t>(dropped));
            document.apply(faulty);
            EXPECT_TRUE(!document.faults().empty() || document.serialize() != expected)
                << "seed " << seed << ": leaving out \"" << describe(ops[dropped]) << "\" went unnoticed";
        }
    }
}

}  // namespace
}  // namespace web_view
