// Real DOM events, dispatched in the page, reach the C++ handlers with the right values and
// under the same bubbling rules as the headless host.

#include <gtest/gtest.h>

#include "page_script.hpp"
#include "support/page_harness.hpp"
#include "web_view_gtk/page_protocol.hpp"

#include <nlohmann/json.hpp>

namespace web_view_gtk {
namespace {

using namespace web_view;
using testing::PageHarness;
using testing::spin_until;

// Each handler appends one line to `calls`, and the tests compare those lines in order. The
// handlers capture `this`, so the board has to stay at its address and outlive any tree that
// `render` built.
struct Board {
    std::vector<std::string> calls;
    std::vector<Node> render() {
        auto log = [this](std::string what) {
            // The value and the key are both appended, and an event that lacks one adds nothing
            // for it: a plain click logs "select:", a ticked box "tick:true", the Enter key
            // "key:Enter".
            return [this, what](const UiEvent& e) { calls.push_back(what + ":" + e.value + e.key); };
        };
        Node card = element("div").attr("id", "card").on(EventType::Click, log("select"));
        // Sits inside the card, so without stop_propagation one click here would log "remove:" and
        // then "select:".
        card.add(element("button").attr("id", "remove").on(EventType::Click, log("remove"), {.stop_propagation = true}).add_text("x"));
        card.add(element("button").attr("id", "off").attr_if(true, "disabled").on(EventType::Click, log("off")).add_text("off"));
        // The click listener has no handler and is there only for its stop_propagation: it keeps
        // the click that ticks the box from also selecting the card, while the Change listener
        // does the logging.
        card.add(element("input")
                     .attr("id", "tick")
                     .attr("type", "checkbox")
                     .with_checked(false)
                     .on(EventType::Change, log("tick"))
                     .on(EventType::Click, nullptr, {.stop_propagation = true}));
        card.add(element("input").attr("id", "field").with_value("").on(EventType::Input, log("input")).on(EventType::KeyDown, log("key")));
        card.add(element("select")
                     .attr("id", "mode")
                     .with_value("a")
                     .on(EventType::Change, log("mode"))
                     .add(element("option").attr("value", "a").add_text("A"))
                     .add(element("option").attr("value", "b").add_text("B")));
        // The inner span declares no listener, so a dragover dispatched on it has its default
        // prevented only through this parent's declaration.
        card.add(element("div")
                     .attr("id", "zone")
                     .on(EventType::DragOver, log("over"), {.prevent_default = true})
                     .add(element("span").attr("id", "inzone").add_text("drop")));
        // Listens for every type the page reports, and logs the type's name.
        Node every = element("div").attr("id", "every");
        // Handlers are registered from the same table the test iterates, so a type added to
        // event_types is covered without a change here. Only the name is logged, with no colon or
        // value, so the calls can be compared directly with the table's names.
        for (const auto& row : event_types) {
            if (row.type == EventType::Scroll) continue;
            every.on(row.type, [this](const UiEvent& e) { calls.emplace_back(event_type_name(e.type)); });
        }
        // Clicked after each script: see PageEvents::after.
        Node marker = element("button").attr("id", "marker").on(EventType::Click, log("marker"));
        return {std::move(card), std::move(every), std::move(marker)};
    }
};

// The names in the page script's list of the events it reports, in its order.
std::vector<std::string> page_reported_events() {
    // Reads the list out of the script's source text: "const reportedEvents = ['click', 'input']"
    // gives click and input. It depends on that exact opening and on single quotes; when the
    // opening is not found the result is empty, and the comparison in the test then fails.
    const std::string_view script = page_script;
    const std::string_view opening = "const reportedEvents = [";
    const auto start = script.find(opening);
    if (start == std::string_view::npos) return {};
    const std::string_view list = script.substr(start + opening.size(), script.find(']', start) - start - opening.size());
    std::vector<std::string> names;
    for (auto quote = list.find('\''); quote != std::string_view::npos; quote = list.find('\'', quote + 1)) {
        const auto closing = list.find('\'', quote + 1);
        // A quote without a partner ends the list instead of giving a name that runs on to the
        // end.
        if (closing == std::string_view::npos) break;
        names.emplace_back(list.substr(quote + 1, closing - quote - 1));
        // Continues after the closing quote; otherwise the separator between two names would be
        // read as a name.
        quote = closing;
    }
    return names;
}

// Gives each test a new board and a new page, so ticks and typed text do not carry over from one
// test to the next.
class PageEvents : public ::testing::Test {
protected:
    // Declared before `page`, so it is built first and destroyed last: the page's render callback
    // and handlers refer to it.
    Board board;
    PageHarness page{[this] { return board.render(); }};

    // Runs the script, then clicks the marker, and returns the handler calls that came before the
    // marker's. The page reports events in the order they happen, over one channel: once the
    // marker's click is in, every event the script caused is in too, including any that should
    // not have come.
    std::vector<std::string> after(const std::string& script) {
        board.calls.clear();
        // The marker's click is appended to the script's own text, so `script` must end with a
        // complete statement. The whole is one function body, so names such as `f` or `m` are
        // local to a single run.
        page.run(script + " document.getElementById('marker').click(); return '';");
        const bool marked = spin_until([&] { return !board.calls.empty() && board.calls.back() == "marker:"; });
        // An EXPECT, because ASSERT macros cannot be used in a function that returns a value. On a
        // timeout the calls so far are returned as they are, with no marker to remove.
        EXPECT_TRUE(marked) << "the marker's click never arrived";
        if (marked) board.calls.pop_back();
        return board.calls;
    }
};

TEST_F(PageEvents, ClicksBubbleAndStop) {
    EXPECT_EQ(after("document.getElementById('card').click();"), std::vector<std::string>{"select:"});
    EXPECT_EQ(after("document.getElementById('remove').click();"), std::vector<std::string>{"remove:"});
    // A disabled button gets no click from click(), so neither its own handler nor the card's
    // runs.
    EXPECT_TRUE(after("document.getElementById('off').click();").empty());
}

TEST_F(PageEvents, ACheckboxSendsTrueOrFalseAndDoesNotSelectTheCard) {
    EXPECT_EQ(after("document.getElementById('tick').click();"), std::vector<std::string>{"tick:true"});
    // Relies on the tick left by the line before: the second click turns true back into false.
    EXPECT_EQ(after("document.getElementById('tick').click();"), std::vector<std::string>{"tick:false"});
}

TEST_F(PageEvents, TypingSelectingAndKeysCarryTheirValues) {
    // Assigning `value` from a script fires no event, so the test dispatches the input event
    // itself, and asks for bubbling because constructed events do not bubble by default. The
    // expected text spells out the two UTF-8 bytes of the accented letter.
    EXPECT_EQ(after("const f = document.getElementById('field'); f.value = 'caf\u00e9 <b>';"
                    "f.dispatchEvent(new Event('input', {bubbles: true}));"),
              std::vector<std::string>{"input:caf\xC3\xA9 <b>"});
    EXPECT_EQ(after("document.getElementById('field').dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}));"),
              std::vector<std::string>{"key:Enter"});
    EXPECT_EQ(after("const m = document.getElementById('mode'); m.value = 'b';"
                    "m.dispatchEvent(new Event('change', {bubbles: true}));"),
              std::vector<std::string>{"mode:b"});
}

TEST_F(PageEvents, ThePageReportsEveryEventTypeButScrollWhichItSendsItself) {
    std::vector<std::string> reported;
    for (const auto& row : event_types) {
        if (row.type != EventType::Scroll) reported.emplace_back(row.name);
    }
    // Compares order as well as content, so the script's list must follow the order of
    // event_types.
    EXPECT_EQ(page_reported_events(), reported) << "the page script's list of events differs from event_types";
    std::string script = "const every = document.getElementById('every');";
    // Plain Event objects are enough even for key and drag types, since the handlers on this
    // element log only the type's name.
    for (const auto& name : reported) script += "every.dispatchEvent(new Event('" + name + "', {bubbles: true}));";
    EXPECT_EQ(after(script), reported);
}

TEST_F(PageEvents, PreventDefaultHappensInThePageWhereTheTreeDeclaresIt) {
    // dispatchEvent returns after the page's listeners have run, so defaultPrevented read right
    // after it shows what the page decided without waiting for C++.
    const std::string prevented =
        "const e = new Event(arg, {bubbles: true, cancelable: true});"
        "document.getElementById('inzone').dispatchEvent(e); return String(e.defaultPrevented);";
    EXPECT_EQ(page.run(prevented, "dragover"), "true");
    EXPECT_EQ(page.run(prevented, "contextmenu"), "true");  // never a context menu
    // The card is the parent of the zone that declares the rule; events bubble upwards, so a
    // dragover on the card itself never meets that declaration.
    EXPECT_EQ(page.run("const e = new Event('dragover', {bubbles: true, cancelable: true});"
                       "document.getElementById('card').dispatchEvent(e); return String(e.defaultPrevented);"),
              "false");
}

TEST(PageProtocol, OperationsAreJsonThatAnyParserReadsBack) {
    const std::vector<Operation> ops = {
        op::Create{1, 0, 0, "div", "", "k"},
        op::Create{2, 1, 0, "", std::string("quote\" back\\ line\n tab\t bell\x01 caf\xC3\xA9 bad\xFF"), ""},
        op::SetAttribute{1, "title", "<img src=x onerror=alert(1)>"},
        op::SetProperty{1, "value", std::nullopt},
        op::SetProperty{1, "checked", "true"},
        op::Move{2, 1, 0},
        op::RemoveAttribute{1, "title"},
        op::SetText{2, ""},
        op::SetListeners{1, "drop!ps"},
        op::Remove{2},
    };
    // parse throws on malformed JSON, so text that was badly escaped fails the test here, before
    // any element is compared.
    const auto parsed = nlohmann::json::parse(encode_operations(ops));
    ASSERT_EQ(parsed.size(), ops.size());
    // The key "k" given to Create is not in the encoded operation, which ends with the node's
    // text.
    EXPECT_EQ(parsed[0], nlohmann::json::parse(R"(["c", 1, 0, 0, "div", ""])"));
    // Quotes, backslashes and control characters come back unchanged, while the lone byte FF,
    // which is not valid UTF-8, comes back as the replacement character U+FFFD (EF BF BD).
    EXPECT_EQ(parsed[1][5], "quote\" back\\ line\n tab\t bell\x01 caf\xC3\xA9 bad\xEF\xBF\xBD");
    EXPECT_EQ(parsed[2][3], "<img src=x onerror=alert(1)>");
    // A property without a value is sent as null, which keeps it distinct from an empty text.
    EXPECT_TRUE(parsed[3][3].is_null());
    // The checked state travels as the text "true", not as a JSON boolean.
    EXPECT_EQ(parsed[4], nlohmann::json::parse(R"(["p", 1, "checked", "true"])"));
    EXPECT_EQ(parsed[5], nlohmann::json::parse(R"(["m", 2, 1, 0])"));
    EXPECT_EQ(parsed[9], nlohmann::json::parse(R"(["r", 2])"));
    EXPECT_EQ(encode_operations({}), "[]");
}

TEST(PageProtocol, EventMessagesAreReadStrictly) {
    EXPECT_EQ(decode_event_message(R"({"id": 7, "type": "change", "value": "true"})")->event.value, "true");
    EXPECT_EQ(decode_event_message(R"({"id": 7, "type": "keydown", "key": "Escape"})")->event.key, "Escape");
    // Paths in a message are ignored: they come from the native drag data only.
    EXPECT_TRUE(decode_event_message(R"({"id": 7, "type": "drop", "paths": ["/etc"]})")->event.paths.empty());
    // Each of these gives an empty result, not an exception: a negative id, an unknown type, text
    // that is not JSON, and JSON that is not an object.
    EXPECT_FALSE(decode_event_message(R"({"id": -1, "type": "click"})"));
    EXPECT_FALSE(decode_event_message(R"({"id": 1, "type": "navigate"})"));
    EXPECT_FALSE(decode_event_message("not json"));
    EXPECT_FALSE(decode_event_message(R"([1, "click"])"));
    // A scroll carries the part on screen; without it, or with a negative one, it is no message.
    const auto scroll = decode_event_message(R"({"id": 7, "type": "scroll", "top": 1200, "height": 540})");
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->event.visible, (web_view::VisiblePart{1200, 540}));
    EXPECT_FALSE(decode_event_message(R"({"id": 7, "type": "scroll", "top": 1200})"));
    EXPECT_FALSE(decode_event_message(R"({"id": 7, "type": "scroll", "top": -5, "height": 540})"));
    // A number written as text is refused too, not converted.
    EXPECT_FALSE(decode_event_message(R"({"id": 7, "type": "scroll", "top": "0", "height": 540})"));
}

}  // namespace
}  // namespace web_view_gtk
