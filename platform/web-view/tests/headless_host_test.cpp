// The headless document and host: outside text stays text, queries find what a user would, and a
// broken operation is reported instead of crashing.

#include <gtest/gtest.h>

#include "unicode_text/utf8.hpp"
#include "web_view/headless_host.hpp"

namespace web_view {
namespace {

// The same string goes in as an attribute and as text, because each takes its own way into the
// page. The expected serialization shows both escaped as entities; the quotes around the text mark
// a text node, so markup that had been parsed would look different.
TEST(HeadlessHost, HostileNamesArriveAsText) {
    const std::string hostile = "<img src=x onerror=alert(1)>";
    HeadlessHost host([&] {
        return std::vector<Node>{element("div").cls("package-name").attr("title", hostile).add_text(hostile)};
    });
    const auto& doc = host.document();
    ASSERT_EQ(doc.by_tag("img").size(), 0u);
    const NodeId div = doc.by_class("package-name").at(0);
    EXPECT_EQ(doc.text_content(div), hostile);
    EXPECT_EQ(*doc.node(div).attribute("title"), hostile);
    EXPECT_EQ(doc.serialize(),
              "<div class=\"package-name\" title=\"&lt;img src=x onerror=alert(1)&gt;\">\"&lt;img src=x "
              "onerror=alert(1)&gt;\"</div>");
}

TEST(HeadlessHost, InvalidUtf8BecomesReplacementCharactersAndTheRenderGoesOn) {
    // 0xFF can begin no UTF-8 sequence, and 0xC3 opens a two-byte one that "(" cannot finish. Each
    // bad byte therefore becomes its own U+FFFD (EF BF BD), while the "(" after them must survive.
    const std::string name = "clip\xFF\xC3(.mxf";  // a file name that is not valid UTF-8
    HeadlessHost host([&] { return std::vector<Node>{element("span").attr("title", name).add_text(name)}; });
    const NodeId span = host.document().by_tag("span").at(0);
    EXPECT_EQ(host.document().text_content(span), "clip\xEF\xBF\xBD\xEF\xBF\xBD(.mxf");
    EXPECT_TRUE(unicode_text::is_valid_utf8(*host.document().node(span).attribute("title")));
}

TEST(HeadlessHost, QueriesFindByKeyTextClassAndRole) {
    HeadlessHost host([] {
        Node panel = element("div").cls("column").add(element("h2").add_text("Jobs"));
        panel.add(element("button").with_key("go").cls("btn primary").add(element("span").add_text(" Process ")));
        panel.add(element("input").attr("type", "checkbox").with_checked(true));
        panel.add(element("input").with_value("x"));
        panel.add(element("div").attr("role", "dialog"));
        return std::vector<Node>{std::move(panel)};
    });
    const auto& doc = host.document();
    EXPECT_EQ(doc.node(host.by_key("go")).tag, "button");
    EXPECT_EQ(doc.node(host.by_text("Process")).tag, "span");  // the innermost element with the text
    EXPECT_EQ(doc.by_class("primary").size(), 1u);
    // Only the div states its role. The h2 counts as a heading by its tag, and the two inputs are
    // told apart by type: one without a type is a textbox, and the checkbox must not be counted
    // with it.
    EXPECT_EQ(doc.by_role("heading").size(), 1u);
    EXPECT_EQ(doc.by_role("checkbox").size(), 1u);
    EXPECT_EQ(doc.by_role("textbox").size(), 1u);
    EXPECT_EQ(doc.by_role("dialog").size(), 1u);
    // The host's lookups return a single id, so having no match has to throw; the document's own
    // queries return lists.
    EXPECT_THROW(host.by_text("Nothing"), std::runtime_error);
    EXPECT_THROW(host.by_key("missing"), std::runtime_error);
}

// Two of the nine operations are valid, the first Create of id 1 and the text node 4. The other
// seven each add one fault and change nothing, and those after a fault are still applied, which is
// why the text appears.
TEST(HeadlessDocument, ABrokenOperationIsAFaultNotACrash) {
    HeadlessDocument doc;
    const std::vector<Operation> ops = {
        op::Create{1, mount_id, 0, "div", "", ""},
        op::Create{1, mount_id, 0, "div", "", ""},  // the id is taken
        op::Create{2, 99, 0, "div", "", ""},        // no such parent
        op::Create{3, mount_id, 42, "p", "", ""},   // no such sibling
        op::Create{4, 1, 0, "", "text", ""},
        op::Create{5, 4, 0, "b", "", ""},           // a text node holds no children
        op::Move{1, 1, 0},                          // into itself
        op::SetText{1, "not a text node"},
        op::Remove{77},
    };
    doc.apply(ops);
    EXPECT_EQ(doc.faults().size(), 7u);
    EXPECT_EQ(doc.serialize(), "<div>\"text\"</div>");
}

TEST(NodeBuilders, ClassesJoinWithOneSpaceAndAnEmptyOneAddsNothing) {
    const Node n = element("div").cls("job-card").cls("").cls("selected");
    EXPECT_EQ(*n.attribute("class"), "job-card selected");
    EXPECT_EQ(element("div").cls("").attribute("class"), nullptr);
}

// Constructing the host does the first render. The requests only mark work as pending: the first
// flush does it in one render, and the second finds nothing left to do.
TEST(HeadlessHost, RendersOncePerRequestBatch) {
    int renders = 0;
    HeadlessHost host([&] {
        ++renders;
        return std::vector<Node>{};
    });
    host.root().request_render();
    host.root().request_render();
    host.root().request_render();
    host.flush();
    host.flush();
    EXPECT_EQ(renders, 2);  // the first render and one for the three requests
}

}  // namespace
}  // namespace web_view
