// Memoized children: a long list drawn from a cached view is built once and then taken over as it
// was on every render that keeps its memo number; a new number builds and diffs it again.

#include <gtest/gtest.h>

#include "web_view/diff.hpp"
#include "web_view/headless_host.hpp"

namespace web_view {
namespace {

struct Page {
    std::uint64_t memo = 1;
    std::string last_row = "row 999";
    std::string counter = "0";
    int builds = 0;
    int clicks = 0;
    std::vector<Node> render() {
        return {element("div")
                    .add(element("span").cls("counter").add_text(counter))
                    .add(element("ul").cls("rows").memo_children(memo, [this] {
                        ++builds;
                        std::vector<Node> rows;
                        for (int i = 0; i < 1000; ++i) {
                            rows.push_back(element("li")
                                               .on(EventType::Click, [this](const UiEvent&) { ++clicks; })
                                               .add_text(i == 999 ? last_row : "row " + std::to_string(i)));
                        }
                        return rows;
                    }))};
    }
};

TEST(MemoChildren, AreBuiltOnceAndKeptWhileTheNumberStays) {
    Page page;
    HeadlessHost host([&] { return page.render(); });
    EXPECT_EQ(page.builds, 1);
    EXPECT_EQ(host.document().node(host.document().by_class("rows").at(0)).children.size(), 1000U);

    page.counter = "1";
    host.root().render();
    EXPECT_EQ(page.builds, 1);
    EXPECT_EQ(host.document().text_content(host.document().by_class("counter").at(0)), "1");
    // The kept rows are still in the tree: their handlers get the page's events.
    host.click(host.by_text("row 500"));
    EXPECT_EQ(page.clicks, 1);

    // A new number builds them again; only the changed row is patched.
    page.memo = 2;
    page.last_row = "row last";
    host.root().render();
    EXPECT_EQ(page.builds, 2);
    EXPECT_EQ(host.document().by_text("row last").size(), 1U);
    EXPECT_EQ(host.document().node(host.document().by_class("rows").at(0)).children.size(), 1000U);
}

TEST(MemoChildren, TheConstDiffCopiesThemAndSendsNothing) {
    Page page;
    IdSource ids;
    std::vector<Node> first = page.render();
    (void)diff_children(mount_id, {}, first, ids);
    std::vector<Node> second = page.render();
    const auto ops = diff_children(mount_id, first, second, ids);
    EXPECT_TRUE(ops.empty());
    EXPECT_EQ(page.builds, 1);
    EXPECT_EQ(second.at(0).children.at(1).children.size(), 1000U);
    EXPECT_EQ(first.at(0).children.at(1).children.size(), 1000U);  // the old tree is left whole
}

}  // namespace
}  // namespace web_view
