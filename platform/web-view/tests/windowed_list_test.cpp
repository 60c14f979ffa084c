// Windowed lists: which items are drawn for a part on screen, spacers that stand exactly for the
// items left out, a list that fits drawn as if it were not windowed, and the root drawing the
// window again when the page reports a new part, keeping the items that stay.

#include <gtest/gtest.h>

#include "web_view/headless_host.hpp"
#include "web_view/windowed_list.hpp"

namespace web_view {
namespace {

// Items 0..count-1, item i `heights(i)` high, with a gap.
WindowedList list_of(std::size_t count, std::function<double(std::size_t)> heights, double gap = 0) {
    return WindowedList{count, std::move(heights), gap, [](std::size_t i) {
                            return element("li").with_key(std::to_string(i)).add_text("item " + std::to_string(i));
                        }};
}

struct WindowCase {
    const char* why;
    std::size_t count;
    double height;  // of every item
    double gap;
    VisiblePart visible;
    std::size_t first, last;
};

TEST(WindowedList, DrawsTheItemsWithinTheMarginOfThePartOnScreen) {
    // 20-pixel items: the margin is 200 items. Items 0..9999 of 20 px with a 10 px gap: a 30 px pitch.
    const std::vector<WindowCase> cases = {
        {"the top of the list", 10000, 20, 0, {0, 500}, 0, 225},
        {"the middle: the margin above and below", 10000, 20, 0, {100000, 500}, 4800, 5225},
        {"a part that begins inside an item draws it", 10000, 20, 0, {100010, 500}, 4800, 5226},
        {"the end", 10000, 20, 0, {199500, 500}, 9775, 10000},
        {"a list wholly below the view: its first items", 10000, 20, 0, {0, 0}, 0, 200},
        {"a list wholly above the view: its last items", 10000, 20, 0, {200000, 0}, 9800, 10000},
        {"gaps count between items", 10000, 20, 10, {300000, 600}, 9867, 10000},
        {"gaps in the middle", 10000, 20, 10, {150000, 600}, 4867, 5154},
        {"one item is always drawn", 1, 5000, 0, {0, 0}, 0, 1},
        {"an empty list draws nothing", 0, 20, 0, {0, 500}, 0, 0},
        {"a list that fits draws every item", 30, 20, 10, {0, 900}, 0, 30},
    };
    for (const auto& c : cases) {
        const auto list = list_of(c.count, [&](std::size_t) { return c.height; }, c.gap);
        const ItemWindow window = window_of(list, c.visible);
        EXPECT_EQ(window.first, c.first) << c.why;
        EXPECT_EQ(window.last, c.last) << c.why;
        // The spacers stand for exactly the items left out, gaps included.
        EXPECT_DOUBLE_EQ(window.before, static_cast<double>(window.first) * (c.height + c.gap)) << c.why;
        EXPECT_DOUBLE_EQ(window.after, static_cast<double>(c.count - window.last) * (c.height + c.gap)) << c.why;
    }
}

TEST(WindowedList, ItemsOfDifferentHeightsArePlacedByTheirSums) {
    // Heights 10, 20, 30, 10, 20, 30, ...: item i's top is the sum of those before it.
    const auto list = list_of(3000, [](std::size_t i) { return 10.0 * static_cast<double>(i % 3 + 1); }, 4);
    const ItemWindow window = window_of(list, {30000, 400});
    double top = 0;
    for (std::size_t i = 0; i < window.first; ++i) top += list.height(i) + 4;
    EXPECT_DOUBLE_EQ(window.before, top);
    EXPECT_LE(top, 30000 - window_margin);  // the first drawn item reaches into the margin
    EXPECT_GT(top + list.height(window.first), 30000 - window_margin);
    double after = 0;
    for (std::size_t i = window.last; i < 3000; ++i) after += list.height(i) + 4;
    EXPECT_DOUBLE_EQ(window.after, after);
}

TEST(WindowedList, SpacersTakeBackTheGapBesideThemAndAListThatFitsHasNone) {
    const auto long_list = list_of(1000, [](std::size_t) { return 30.0; }, 10);
    const auto children = windowed_children(long_list, {20000, 600});
    ASSERT_GE(children.size(), 3u);
    EXPECT_EQ(children.front().key, "window:before");
    EXPECT_EQ(*children.front().attribute("style"), "height: 16000px; margin-bottom: -10px;");
    EXPECT_EQ(*children.front().attribute("aria-hidden"), "true");
    EXPECT_EQ(children.back().key, "window:after");
    EXPECT_EQ(*children.back().attribute("style"), "height: 15400px; margin-top: -10px;");
    EXPECT_EQ(children[1].key, "400");

    const auto short_list = list_of(12, [](std::size_t) { return 30.0; });
    const auto all = windowed_children(short_list, unreported_part);
    ASSERT_EQ(all.size(), 12u);
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].key, std::to_string(i));
}

// A scroller with a heading and a windowed list of 10,000 rows of 20 px.
struct Board {
    int clicks = -1;
    std::vector<Node> render() {
        return {element("div").cls("scroller").add(element("h2").add_text("Rows")).add(
            element("ul").cls("rows").window({10000, [](std::size_t) { return 20.0; }, 0, [this](std::size_t i) {
                                                  return element("li")
                                                      .with_key(std::to_string(i))
                                                      .on(EventType::Click, [this, i](const UiEvent&) { clicks = static_cast<int>(i); })
                                                      .add_text("row " + std::to_string(i));
                                              }}))};
    }
};

std::vector<std::string> drawn_rows(const HeadlessHost& host) {
    std::vector<std::string> texts;
    const auto& doc = host.document();
    for (NodeId id : doc.node(doc.by_class("rows").at(0)).children) {
        if (doc.node(id).key.rfind("window:", 0) != 0) texts.push_back(doc.text_content(id));
    }
    return texts;
}

TEST(WindowedList, TheRootDrawsTheWindowAgainForEachReportedPartAndKeepsTheRowsThatStay) {
    Board board;
    HeadlessHost host([&] { return board.render(); });
    const NodeId rows = host.document().by_class("rows").at(0);
    // Before the page reports, the top of a window's height is drawn.
    auto drawn = drawn_rows(host);
    ASSERT_EQ(drawn.size(), 245u);
    EXPECT_EQ(drawn.front(), "row 0");

    host.scroll(rows, {100000, 500});
    drawn = drawn_rows(host);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), "row 4800");
    EXPECT_EQ(drawn.back(), "row 5224");
    EXPECT_EQ(host.document().node(rows).listeners, "scroll");

    // A small step leaves the window as it is: the page has nothing to change.
    const NodeId row_5000 = host.document().by_key("5000").at(0);
    const auto before = host.document().serialize();
    host.scroll(rows, {100200, 500});
    EXPECT_EQ(host.document().serialize(), before);

    // Nearer the edge, the window is drawn again around the part on screen, keeping the rows that
    // stay: the same elements, and their handlers work.
    host.scroll(rows, {100500, 500});
    EXPECT_EQ(drawn_rows(host).front(), "row 4825");
    EXPECT_EQ(drawn_rows(host).back(), "row 5249");
    EXPECT_EQ(host.document().by_key("5000").at(0), row_5000);
    host.click(row_5000);
    EXPECT_EQ(board.clicks, 5000);

    // The document equals a fresh render for the same part: the diff's operations are complete.
    HeadlessHost fresh([&] { return board.render(); });
    fresh.scroll(fresh.document().by_class("rows").at(0), {100500, 500});
    EXPECT_EQ(host.document().serialize(), fresh.document().serialize());
    EXPECT_TRUE(host.document().faults().empty());
}

TEST(WindowedList, AWindowIsKeptWhileThePartOnScreenKeepsTheSlackOfWhatWasDrawn) {
    // 1,000 items of 20 px: a list 20,000 px high.
    const auto list = list_of(1000, [](std::size_t) { return 20.0; });
    // A part of 300 px at `at`, far enough from both ends that the margins fit inside the list.
    constexpr double at = 10000;
    const DrawnStretch drawn{at - window_margin, at + 300 + window_margin};
    struct Case {
        const char* why;
        VisiblePart visible;
        std::optional<DrawnStretch> last;
        DrawnStretch expected;
    };
    const std::vector<Case> cases = {
        {"nothing drawn yet: the margin around the part", {at, 300}, std::nullopt, drawn},
        {"the same part keeps the stretch", {at, 300}, drawn, drawn},
        {"a step that keeps the slack below", {at + window_margin - window_slack, 300}, drawn, drawn},
        {"one pixel further draws anew",
         {at + 1 + window_margin - window_slack, 300},
         drawn,
         {at + 1 - window_slack, at + 301 + 2 * window_margin - window_slack}},
        {"a step up that keeps the slack above", {at - window_margin + window_slack, 300}, drawn, drawn},
        {"one pixel further up draws anew",
         {at - 1 - window_margin + window_slack, 300},
         drawn,
         {at - 1 - 2 * window_margin + window_slack, at + 299 + window_slack}},
        {"a stretch from the list's top holds however near the part comes to it", {0, 300},
         DrawnStretch{-200, 300 + window_slack}, DrawnStretch{-200, 300 + window_slack}},
        {"a stretch to the list's end holds there too", {19700, 300}, DrawnStretch{19700 - window_slack, 20000},
         DrawnStretch{19700 - window_slack, 20000}},
        {"a part far away draws anew", {at + 9000, 300}, drawn, {at + 9000 - window_margin, at + 9300 + window_margin}},
    };
    for (const auto& c : cases) EXPECT_EQ(stretch_for(list, c.visible, c.last), c.expected) << c.why;
}

TEST(WindowedList, AReportedPartThatDidNotChangeAsksForNoRender) {
    Board board;
    HeadlessHost host([&] { return board.render(); });
    const NodeId rows = host.document().by_class("rows").at(0);
    host.scroll(rows, {4000, 500});
    const auto renders = host.root().costs().renders;
    host.scroll(rows, {4000, 500});
    EXPECT_EQ(host.root().costs().renders, renders);
}

}  // namespace
}  // namespace web_view
