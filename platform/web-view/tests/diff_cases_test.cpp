// The classic list changes, each checked twice: the document that results and the exact
// operations, so that a diff that gets the document right by rebuilding it is caught too.

#include <gtest/gtest.h>

#include <map>

#include "diff_support.hpp"

namespace web_view {
namespace {

using testing::describe_all;
using testing::fresh_render;
using testing::in_list;
using testing::matches_tree;
using testing::Patched;
using testing::rows;

// The id of the row with this key in the last tree.
NodeId row_id(const Patched& p, const std::string& key) {
    // Rows are the children of the single list at the root, so the tree must not be empty. With
    // duplicate keys the first row wins.
    for (const auto& row : p.old.front().children) {
        if (row.key == key) return row.id;
    }
    // No row has id 0; in an operation it means "at the end".
    return 0;
}

// One row of the table: the keys before and after, and the exact operations expected between them,
// in order.
struct ListCase {
    const char* name;
    std::vector<std::string> before;
    std::vector<std::string> after;
    // The operations, with ids written as the keys of the rows they name (new rows: "+key").
    std::vector<std::string> ops;
};

class ListCases : public ::testing::TestWithParam<ListCase> {};

// Checks the result in three ways: the patched document equals a fresh render, its node ids agree
// with the tree, and the operations match the table. Ids are translated to keys first, so the
// table does not depend on the numbers handed out.
TEST_P(ListCases, GiveTheDocumentAndTheShortestOperations) {
    const ListCase& c = GetParam();
    Patched p(in_list(rows(c.before)));
    const NodeId list = p.old.front().id;
    std::map<NodeId, std::string> old_names;
    // Taken before the diff, because p.to replaces p.old and removed rows could no longer be named
    // afterwards.
    for (const auto& row : p.old.front().children) old_names.emplace(row.id, row.key);

    const auto ops = p.to(in_list(rows(c.after)));
    ASSERT_TRUE(p.document.faults().empty());
    EXPECT_EQ(p.document.serialize(), fresh_render(in_list(rows(c.after))));
    EXPECT_TRUE(matches_tree(p.document, p.old));

    // Name the ids: an old row by its key, a new row by "+key", the list as "ul".
    std::map<NodeId, std::string> names = old_names;
    // try_emplace leaves ids that are already named alone, so a kept row stays "a" and only an id
    // unseen before gets the "+".
    for (const auto& row : p.old.front().children) names.try_emplace(row.id, "+" + row.key);
    auto name = [&](NodeId id) -> std::string {
        if (id == 0) return "end";
        if (id == list) return "ul";
        auto found = names.find(id);
        return found == names.end() ? "#" + std::to_string(id) : found->second;
    };
    std::vector<std::string> seen;
    for (const auto& operation : ops) {
        if (auto* o = std::get_if<op::Create>(&operation)) {
            // A create with an empty tag is the text inside a new row. It is left out so that the
            // table lists one create per row.
            if (!o->tag.empty()) seen.push_back("create " + name(o->id) + " before " + name(o->before));
        } else if (auto* o = std::get_if<op::Move>(&operation)) {
            seen.push_back("move " + name(o->id) + " before " + name(o->before));
        } else if (auto* o = std::get_if<op::Remove>(&operation)) {
            seen.push_back("remove " + name(o->id));
        } else if (auto* o = std::get_if<op::SetText>(&operation)) {
            seen.push_back("text " + o->text);
        } else {
            seen.push_back(describe(operation));
        }
    }
    // Compares order as well as content, since each "before" refers to the siblings as they stand
    // at that step.
    EXPECT_EQ(seen, c.ops) << describe_all(ops);
}

// In "reverse", a stays put: moving b before a gives b, a, c, and moving c before b gives c, b, a,
// so two moves do for three rows. In "move_to_back" one move of a is expected, not three moves of
// the others. In "replace_all" the new row is placed before the old ones are removed.
INSTANTIATE_TEST_SUITE_P(
    Classic, ListCases,
    ::testing::Values(
        ListCase{"append", {"a", "b"}, {"a", "b", "c"}, {"create +c before end"}},
        ListCase{"prepend", {"a", "b"}, {"x", "a", "b"}, {"create +x before a"}},
        ListCase{"remove_middle", {"a", "b", "c"}, {"a", "c"}, {"remove b"}},
        ListCase{"move_to_front", {"a", "b", "c", "d"}, {"d", "a", "b", "c"}, {"move d before a"}},
        ListCase{"move_to_back", {"a", "b", "c", "d"}, {"b", "c", "d", "a"}, {"move a before end"}},
        ListCase{"swap", {"a", "b", "c", "d"}, {"a", "c", "b", "d"}, {"move c before b"}},
        ListCase{"reverse", {"a", "b", "c"}, {"c", "b", "a"}, {"move b before a", "move c before b"}},
        ListCase{"replace_all", {"a", "b"}, {"c"}, {"create +c before end", "remove a", "remove b"}},
        ListCase{"clear", {"a", "b"}, {}, {"remove a", "remove b"}},
        // Duplicate keys: the first "a" matches by key, the second by position; nothing swaps.
        ListCase{"duplicates_kept", {"a", "a", "b"}, {"a", "a", "b"}, {}},
        ListCase{"duplicate_added", {"a", "b"}, {"a", "b", "a"}, {"create +a before end"}},
        ListCase{"duplicate_removed", {"a", "b", "a"}, {"a", "b"}, {"remove a"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both trees have the same 10000 keys and differ only in the text of row 5000, so any extra
// operation means that unchanged rows were touched.
TEST(DiffCases, OneChangedTextAmongTenThousandRowsIsOneOperation) {
    std::vector<Node> before;
    std::vector<Node> after;
    for (int i = 0; i < 10000; ++i) {
        const std::string k = std::to_string(i);
        before.push_back(element("div").cls("row").with_key(k).add(element("span").add_text("row " + k)));
        after.push_back(element("div").cls("row").with_key(k).add(element("span").add_text(i == 5000 ? "changed" : "row " + k)));
    }
    Patched p({element("div").add(std::move(before))});
    const auto ops = p.to({element("div").add(std::move(after))});
    ASSERT_EQ(ops.size(), 1u) << describe_all(ops);
    EXPECT_EQ(std::get<op::SetText>(ops.front()).text, "changed");
}

// The kept rows swap places around a new one. Row x stands where b stood and has the same tag, yet
// must get a new id above c's instead of taking over b's node.
TEST(DiffCases, MatchedNodesKeepTheirIdsAndTheRestIsNew) {
    Patched p(in_list(rows({"a", "b", "c"})));
    const NodeId a = row_id(p, "a"), c = row_id(p, "c");
    p.to(in_list(rows({"c", "x", "a"})));
    EXPECT_EQ(row_id(p, "a"), a);
    EXPECT_EQ(row_id(p, "c"), c);
    EXPECT_GT(row_id(p, "x"), c);
}

// A matching key is not enough to keep a node: the tag must match too. The text is the same in
// both trees, so only the tag can cause the replacement, and the removal of the old node comes
// last.
TEST(DiffCases, ADifferentTagUnderTheSameKeyIsReplaced) {
    Patched p({element("div").with_key("k").add_text("one")});
    const NodeId before = p.old.front().id;
    const auto ops = p.to({element("span").with_key("k").add_text("one")});
    EXPECT_NE(p.old.front().id, before);
    EXPECT_TRUE(std::holds_alternative<op::Remove>(ops.back()));
    EXPECT_EQ(p.document.serialize(), "<span>\"one\"</span>");
}

// Without keys, the first two paragraphs pair up with the old ones and the third has no partner.
TEST(DiffCases, UnkeyedChildrenMatchByPosition) {
    Patched p({element("p").add_text("one"), element("p").add_text("two")});
    const auto ops = p.to({element("p").add_text("one"), element("p").add_text("2"), element("p").add_text("three")});
    EXPECT_EQ(p.document.serialize(), "<p>\"one\"</p><p>\"2\"</p><p>\"three\"</p>");
    // One text changed, one paragraph and its text created.
    ASSERT_EQ(ops.size(), 3u) << describe_all(ops);
    // The new paragraph and its text come first, at indexes 0 and 1. The change inside the kept
    // second paragraph follows at index 2, so the test also fixes that order.
    EXPECT_TRUE(std::holds_alternative<op::Create>(ops[0]));
    EXPECT_EQ(std::get<op::SetText>(ops[2]).text, "2");
}

// The class is equal on both sides and gives no operation. The dropped "disabled" is removed
// before the changed title is set, and the vector comparison fixes that order along with the node
// id.
TEST(DiffCases, AttributesAreRemovedThenChangedOnlyWhereTheyDiffer) {
    Patched p({element("button").cls("btn").attr("title", "Old").attr_if(true, "disabled")});
    const auto ops = p.to({element("button").cls("btn").attr("title", "New")});
    const NodeId id = p.old.front().id;
    EXPECT_EQ(ops, (std::vector<Operation>{op::RemoveAttribute{id, "disabled"}, op::SetAttribute{id, "title", "New"}}));
}

// Handlers live on this side and the page knows only the listener string, so a change of handler
// alone is not sent. Going from click to dragover does change that string, and the one operation
// carries the complete new spec rather than a difference.
TEST(DiffCases, ListenersAreSentOnlyWhenWhatThePageDoesChanges) {
    int calls = 0;
    auto handler = [&](const UiEvent&) { ++calls; };
    Patched p({element("div").on(EventType::Click, handler)});
    // A new handler object for the same event is no change for the page.
    EXPECT_TRUE(p.to({element("div").on(EventType::Click, handler)}).empty());
    const auto ops = p.to({element("div").on(EventType::DragOver, handler, {.prevent_default = true})});
    EXPECT_EQ(ops, (std::vector<Operation>{op::SetListeners{p.old.front().id, "dragover!p"}}));
}

// A select can only take a value that one of its options has. Setting "b" before the options exist
// would select nothing, so the property must be the very last operation.
TEST(DiffCases, ASelectGetsItsValueAfterItsOptions) {
    Patched p({});
    const auto ops = p.to({element("select").with_value("b").add(element("option").attr("value", "a")).add(
        element("option").attr("value", "b"))});
    ASSERT_FALSE(ops.empty());
    EXPECT_TRUE(std::holds_alternative<op::SetProperty>(ops.back())) << describe_all(ops);
}

}  // namespace
}  // namespace web_view
