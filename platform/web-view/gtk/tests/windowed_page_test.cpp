// A windowed list in a real page: the page tells the root which part of the list its scroller
// shows, so the drawn rows follow the scroll, each where the whole list would put it, and a list
// out of view asks for nothing more.

#include <gtest/gtest.h>

#include "support/page_harness.hpp"

namespace web_view_gtk {
namespace {

using namespace web_view;
using testing::PageHarness;
using testing::spin_until;

std::vector<Node> scroller_with_rows() {
    Node rows = element("div").attr("id", "rows").window(
        {10000, [](std::size_t) { return 20.0; }, 0, [](std::size_t i) {
             return element("div").with_key(std::to_string(i)).attr("style", "height: 20px;").add_text("row " + std::to_string(i));
         }});
    return {element("div")
                .attr("id", "scroller")
                .attr("style", "height: 300px; overflow-y: auto;")
                .add(element("h2").attr("style", "height: 50px; margin: 0;").add_text("Rows"))
                .add(std::move(rows))};
}

// The first drawn row's text and how far every drawn row lies from its place in the whole list.
std::string drawn(PageHarness& page) {
    return page.run(R"(
      const list = document.getElementById('rows');
      const rows = [...list.children].filter(r => r.getAttribute('aria-hidden') === null);
      const top = list.getBoundingClientRect().top;
      let worst = 0;
      for (const r of rows) worst = Math.max(worst, Math.abs(r.getBoundingClientRect().top - top - 20 * Number(r.textContent.slice(4))));
      return rows[0].textContent + '|' + worst + '|' + list.getBoundingClientRect().height;)");
}

TEST(WindowedPage, TheDrawnRowsFollowTheScrollAndSitWhereTheWholeListPutsThem) {
    PageHarness page(scroller_with_rows);
    // The page's first report (the list's top 250 px on screen) draws the rows within 4,000 px of it.
    const std::string count = "return String(document.querySelectorAll('#rows > div:not([aria-hidden])').length);";
    ASSERT_TRUE(spin_until([&] {
        page.settle();
        return page.run(count) == "213";
    })) << page.run(count);
    EXPECT_EQ(drawn(page), "row 0|0|200000");

    // Scrolled to row 5000: the rows from 4,000 px above to 4,000 px below the view.
    page.run("document.getElementById('scroller').scrollTop = 100050; return '';");
    ASSERT_TRUE(spin_until([&] {
        page.settle();
        return drawn(page).starts_with("row 4800|");
    })) << drawn(page);
    EXPECT_EQ(drawn(page), "row 4800|0|200000");
    EXPECT_EQ(page.page_document().find("row 5300"), std::string::npos);

    // At the end, the last rows; the list keeps its whole height.
    page.run("document.getElementById('scroller').scrollTop = 1e9; return '';");
    ASSERT_TRUE(spin_until([&] {
        page.settle();
        return page.page_document().find("row 9999") != std::string::npos;
    }));
    EXPECT_EQ(drawn(page), "row 9785|0|200000");
}

}  // namespace
}  // namespace web_view_gtk
