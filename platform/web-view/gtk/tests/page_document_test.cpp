// The real page against the headless document: the same operations give the same document, and
// the page keeps outside text as text, runs no script of its own and never navigates away.

#include <gtest/gtest.h>

#include "diff_support.hpp"
#include "random_trees.hpp"
#include "support/page_harness.hpp"

namespace web_view_gtk {
namespace {

using namespace web_view;
using testing::PageHarness;

TEST(PageDocument, RandomRendersGiveTheHeadlessDocument) {
    web_view::testing::RandomTrees random(11);
    std::vector<Node> shown;
    PageHarness page([&] { return shown; });
    for (int step = 0; step < 40; ++step) {
        shown = random.tree();
        page.rerender();
        ASSERT_EQ(page.page_document(), web_view::testing::fresh_render(shown)) << "step " << step;
    }
    EXPECT_EQ(page.run("return String(window.ovikView.faults());"), "0");
}

TEST(PageDocument, APageWhoseProcessEndedIsLoadedAgainAndRenderedWhole) {
    int step = 0;
    PageHarness page([&] {
        return std::vector<Node>{element("p").with_key("p").add_text("step " + std::to_string(step)),
                                 element("input").with_value("kept")};
    });
    const std::string expected = "<p>\"step 0\"</p><input .value=\"kept\"></input>";
    ASSERT_EQ(page.page_document(), expected);
    webkit_web_view_terminate_web_process(page.host().view());
    ASSERT_TRUE(testing::spin_until([&] { return !page.host().loaded(); }));
    page.settle();
    EXPECT_EQ(page.page_document(), expected);
    // And it goes on rendering changes as before.
    step = 1;
    page.rerender();
    EXPECT_EQ(page.page_document(), "<p>\"step 1\"</p><input .value=\"kept\"></input>");
}

TEST(PageDocument, AHostileNameIsShownAsText) {
    const std::string hostile = "<img src=x onerror=alert(1)>";
    PageHarness page([&] {
        return std::vector<Node>{element("div").cls("package-name").attr("title", hostile).add_text(hostile)};
    });
    EXPECT_EQ(page.run("return String(document.querySelectorAll('img').length);"), "0");
    EXPECT_EQ(page.run("return document.querySelector('.package-name').textContent;"), hostile);
    EXPECT_EQ(page.run("return document.querySelector('.package-name').title;"), hostile);
}

TEST(PageDocument, InvalidUtf8ArrivesAsReplacementCharacters) {
    PageHarness page([] { return std::vector<Node>{element("span").add_text("clip\xFF.mxf")}; });
    EXPECT_EQ(page.run("return document.querySelector('span').textContent;"), "clip\xEF\xBF\xBD.mxf");
}

TEST(PageDocument, TheContentSecurityPolicyStopsAScriptElement) {
    // Even a script element placed by the tree does not run: the page allows no script of its own.
    PageHarness page([] {
        return std::vector<Node>{element("script").add_text("document.title = 'ran';"),
                                 element("div").attr("onclick", "document.title = 'ran'").with_key("d")};
    });
    page.run("document.querySelector('div').click(); return '';");
    EXPECT_EQ(page.run("return document.title;"), "");
}

TEST(PageDocument, NavigationAndNewWindowsAreRefused) {
    PageHarness page([] { return std::vector<Node>{element("p").add_text("interface")}; });
    const std::string before = page.page_document();
    page.run("window.location.href = 'https://example.org/'; return '';");
    ASSERT_TRUE(testing::spin_until([&] { return page.host().refused_navigations() >= 1; }))
        << page.host().refused_navigations();
    // A script may not open windows (and a new-window request would be refused like a navigation).
    EXPECT_EQ(page.run("return String(window.open('https://example.org/') === null);"), "true");
    // WebKit blocks this one itself, before asking the host (which would refuse it too). The
    // navigation starts from a task of its own: once a task queued after it has run, it has been
    // blocked, or put to the host ahead of this answer.
    page.run("window.location.href = 'file:///tmp/';"
             "return new Promise((answer) => setTimeout(() => answer(''), 0));");
    // Still the same page and the same document.
    EXPECT_EQ(page.run("return location.href;"), "about:blank");
    EXPECT_EQ(page.page_document(), before);
}

TEST(PageDocument, DeveloperToolsAndAutomationAreOffUnlessATestAsks) {
    PageHarness page([] { return std::vector<Node>{}; });
    WebKitWebView* view = page.host().view();
    EXPECT_FALSE(webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view)));
    EXPECT_FALSE(webkit_web_context_is_automation_allowed(webkit_web_view_get_context(view)));
}

}  // namespace
}  // namespace web_view_gtk
