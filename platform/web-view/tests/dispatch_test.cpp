// Which handlers an event reaches, on the headless host, under the same rules as the page.

#include <gtest/gtest.h>

#include "web_view/headless_host.hpp"

namespace web_view {
namespace {

// A card that selects on click, with a remove button and a checkbox of its own, a disabled
// button, and a drop zone that takes dragover and drop.
struct Board {
    std::vector<std::string> calls;
    bool remove_disabled = false;

    std::vector<Node> render() {
        auto log = [this](std::string what) { return [this, what](const UiEvent& e) { calls.push_back(what + ":" + e.value); }; };
        Node card = element("div").cls("job-card").with_key("card").on(EventType::Click, log("select"));
        card.add(element("button")
                     .with_key("remove")
                     .attr_if(remove_disabled, "disabled")
                     .on(EventType::Click, log("remove"), {.stop_propagation = true})
                     .add(element("span").with_key("remove-icon").add_text("x")));
        card.add(element("input")
                     .with_key("tick")
                     .attr("type", "checkbox")
                     .with_checked(false)
                     .on(EventType::Change, log("tick"))
                     .on(EventType::Click, nullptr, {.stop_propagation = true}));
        card.add(element("span").with_key("title").add_text("Card title"));
        Node zone = element("div")
                        .with_key("zone")
                        .on(EventType::DragOver, log("over"), {.prevent_default = true})
                        .on(EventType::Drop, [this](const UiEvent& e) {
                            for (const auto& p : e.paths) calls.push_back("drop:" + p.string());
                        }, {.prevent_default = true})
                        .add(element("p").with_key("zone-text").add_text("Drop here"));
        Node outer = element("div").on(EventType::Click, log("outer"));
        outer.add(std::move(card)).add(std::move(zone));
        std::vector<Node> out;
        out.push_back(std::move(outer));
        return out;
    }
};

struct DispatchCase {
    const char* name;
    const char* target;  // key
    bool disabled;
    std::vector<std::string> calls;
};

class ClickCases : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(ClickCases, ReachTheRightHandlers) {
    const auto& c = GetParam();
    Board board;
    board.remove_disabled = c.disabled;
    HeadlessHost host([&] { return board.render(); });
    host.click_key(c.target);
    EXPECT_EQ(board.calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClickCases,
    ::testing::Values(
        // The card's handler, then the outer one: bubbling runs nearest first.
        DispatchCase{"card", "title", false, {"select:", "outer:"}},
        // The remove button stops the click: the card is not also selected.
        DispatchCase{"remove_button", "remove", false, {"remove:"}},
        // A click on the icon inside the button is the button's click.
        DispatchCase{"inside_remove_button", "remove-icon", false, {"remove:"}},
        // A disabled button gets no click, and neither does its card.
        DispatchCase{"disabled_button", "remove", true, {}},
        DispatchCase{"inside_disabled_button", "remove-icon", true, {}},
        // The checkbox's click stops before the card (its change is the one that counts).
        DispatchCase{"checkbox", "tick", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Dispatch, ACheckboxReportsTrueOrFalseAndDoesNotSelectItsRow) {
    Board board;
    HeadlessHost host([&] { return board.render(); });
    host.check(host.by_key("tick"), true);
    host.check(host.by_key("tick"), false);
    EXPECT_EQ(board.calls, (std::vector<std::string>{"tick:true", "tick:false"}));
}

TEST(Dispatch, TheDropZoneDeclaresItsPreventDefaultAndGetsTheNativePaths) {
    Board board;
    HeadlessHost host([&] { return board.render(); });
    const NodeId text = host.by_key("zone-text");
    EXPECT_TRUE(host.drag(text, EventType::DragOver).default_prevented);
    EXPECT_FALSE(host.drag(host.by_key("title"), EventType::DragOver).default_prevented);
    host.drop(text, {"/media/card one", "/media/card two"});
    EXPECT_EQ(board.calls, (std::vector<std::string>{"over:", "drop:/media/card one", "drop:/media/card two"}));
}

TEST(Dispatch, AContextMenuIsAlwaysPrevented) {
    Board board;
    HeadlessHost host([&] { return board.render(); });
    EXPECT_TRUE(host.fire(host.by_key("title"), UiEvent{EventType::ContextMenu}).default_prevented);
}

TEST(Dispatch, AnEventForANodeNoLongerRenderedIsDropped) {
    Board board;
    bool shown = true;
    int clicks = 0;
    HeadlessHost host([&] {
        std::vector<Node> out;
        if (shown) out.push_back(element("button").with_key("b").on(EventType::Click, [&](const UiEvent&) { ++clicks; }));
        return out;
    });
    const NodeId button = host.by_key("b");
    shown = false;
    host.root().render();
    EXPECT_FALSE(host.click(button).delivered);
    EXPECT_FALSE(host.fire(987654, UiEvent{EventType::Click}).delivered);
    EXPECT_EQ(clicks, 0);
}

TEST(Dispatch, AHandlerThatChangesTheTreeDoesNotDisturbTheOthersOfTheSameEvent) {
    // The inner handler removes the whole tree; the outer handler still runs, from its copy.
    std::vector<std::string> calls;
    bool shown = true;
    HeadlessHost host([&] {
        std::vector<Node> out;
        if (!shown) return out;
        out.push_back(element("div")
                          .on(EventType::Click, [&](const UiEvent&) { calls.push_back("outer"); })
                          .add(element("button").with_key("b").on(EventType::Click, [&](const UiEvent&) {
                              calls.push_back("inner");
                              shown = false;
                          })));
        return out;
    });
    host.click_key("b");
    host.root().render();
    EXPECT_EQ(calls, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_EQ(host.document().serialize(), "");
}

TEST(Dispatch, KeyDownCarriesTheKeyValue) {
    std::string key;
    HeadlessHost host([&] {
        return std::vector<Node>{element("input").with_key("f").on(EventType::KeyDown, [&](const UiEvent& e) { key = e.key; })};
    });
    host.key_down(host.by_key("f"), "Enter");
    EXPECT_EQ(key, "Enter");
}

}  // namespace
}  // namespace web_view
