#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mxf/element_tree.hpp"
#include "mxf/regxml_text.hpp"

namespace ovik {
namespace {

// Every element in document order as "name=text" ("name" alone without text), with its depth.
std::vector<std::string> outline(const ElementTree& tree) {
    std::vector<std::string> lines;
    for (std::uint32_t i = 0; i < tree.size(); ++i) {
        const Element element = tree.at(i);
        std::size_t depth = 0;
        for (Element up = element.parent(); up; up = up.parent()) ++depth;
        std::string line(depth, ' ');
        line += element.name();
        if (const auto text = element.text()) line += "=" + std::string(*text);
        lines.push_back(line);
    }
    return lines;
}

TEST(ElementTree, FromADocumentKeepsElementsLocalNamesAndFirstChildText) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<?xml version="1.0"?><!-- before --><r:A xmlns:r="urn:x">
        <r:B>one</r:B><!-- c --><C><D/>late text</C><E><!-- c -->after comment</E><F><![CDATA[ raw ]]></F>
    </r:A>)", pugi::parse_default | pugi::parse_comments));
    const ElementTree tree = ElementTree::from_document(document);
    const std::vector<std::string> expected = {"A", " B=one", " C", "  D", " E", " F= raw "};
    EXPECT_EQ(outline(tree), expected);

    const Element root = tree.root();
    EXPECT_EQ(root.first_child().name(), "B");
    EXPECT_EQ(root.first_child().next_sibling().name(), "C");
    EXPECT_FALSE(find_descendant(root, "F").next_sibling());  // the last child has no sibling
    EXPECT_FALSE(root.next_sibling());
    EXPECT_FALSE(root.parent());
    EXPECT_FALSE(find_descendant(root, "D").first_child());
    EXPECT_FALSE(ElementTree{}.root());
}

// The converter drops a value it cannot read after writing part of it: the tree must come back to
// what it held, with the same elements open, even when an element open at the mark was closed.
TEST(ElementTree, RewindDropsWhatCameAfterTheMark) {
    ElementTree tree;
    tree.open("Set");
    tree.open("Kept");
    tree.set_text("1");
    tree.close();
    const ElementTree::Mark inside_set = tree.mark();
    tree.open("Record");
    tree.open("Member");
    tree.set_text("2");
    tree.rewind(inside_set);  // Record and Member were left open
    tree.open("Next");
    tree.close();
    const ElementTree::Mark still_inside = tree.mark();
    tree.close();  // Set itself
    tree.open("Outside");
    tree.rewind(still_inside);
    tree.set_text("ignored: Set has children");
    tree.open("Last");
    tree.close();
    tree.close();
    const std::vector<std::string> expected = {"Set", " Kept=1", " Next", " Last"};
    EXPECT_EQ(outline(tree), expected);
    EXPECT_EQ(tree.root().end(), 4u);
}

TEST(ElementTree, OnlyTheFirstTextOfAChildlessElementCounts) {
    ElementTree tree;
    tree.open("p:A");
    tree.set_text("first");
    tree.set_text("second");
    tree.open("B");
    tree.close();
    tree.close();
    const std::vector<std::string> expected = {"A=first", " B"};
    EXPECT_EQ(outline(tree), expected);
}

TEST(ElementTree, ATreeBuiltAfterAnotherOnItsThreadHoldsOnlyItsOwnElements) {
    // The second tree may be built in the buffers the first one left.
    for (int round = 0; round < 3; ++round) {
        ElementTree first;
        first.reserve(1024, 16 * 1024);
        first.open("Root");
        for (int i = 0; i < 50; ++i) {
            first.open("Item");
            first.set_text("text of an item");
            first.close();
        }
        first.close();
        ASSERT_EQ(first.size(), 51u);
    }
    ElementTree second;
    second.reserve(1024, 16 * 1024);
    second.open("r:Other");
    second.set_text("own");
    second.open("Inner");
    second.close();
    second.close();
    EXPECT_EQ(outline(second), (std::vector<std::string>{"Other=own", " Inner"}));

    // A tree moved from, or moved into another, keeps what it held.
    ElementTree moved = std::move(second);
    EXPECT_EQ(outline(moved), (std::vector<std::string>{"Other=own", " Inner"}));
}

}  // namespace
}  // namespace ovik
