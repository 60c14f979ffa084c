#pragma once

// The node tree that components return: plain data, built by plain functions of the state and
// rendered whole after every write. A node is an element (a tag) or a text node (no tag). `value`
// and `checked` are properties, not attributes: they are written to the page only when they differ
// from the previous render, so a field being typed in keeps its caret. Handlers never reach the
// page: the page reports the node id and C++ finds the handler in the last rendered tree.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace web_view {

// Node ids are handed out by the diff and last as long as the node. 0 is the mount element.
using NodeId = std::uint64_t;
inline constexpr NodeId mount_id = 0;

// Scroll is the page's report of what part of a windowed list is on screen (see WindowedList); the
// layer handles it itself.
enum class EventType : std::uint8_t {
    Click, Input, Change, KeyDown, DragEnter, DragLeave, DragOver, Drop, ContextMenu, Scroll
};

struct EventTypeRow {
    EventType type;
    std::string_view name;  // the DOM name
};

// Every event type with its DOM name, one row each in the order of EventType: the one list of
// event names. Naming and parsing read it, and the page script's list of the events it reports
// is checked against it (page_events_test). A new type goes last, in the enum and here: node.cpp
// checks the rows against the enum up to Scroll.
inline constexpr std::array<EventTypeRow, 10> event_types = {{
    {EventType::Click, "click"},
    {EventType::Input, "input"},
    {EventType::Change, "change"},
    {EventType::KeyDown, "keydown"},
    {EventType::DragEnter, "dragenter"},
    {EventType::DragLeave, "dragleave"},
    {EventType::DragOver, "dragover"},
    {EventType::Drop, "drop"},
    {EventType::ContextMenu, "contextmenu"},
    {EventType::Scroll, "scroll"},
}};

// The DOM name of the event type ("click", "keydown", "dragover", ...).
std::string_view event_type_name(EventType type);
std::optional<EventType> event_type_from_name(std::string_view name);

// The part of an element that its scrolling ancestor shows, in CSS pixels from the element's top:
// `top` lies within the element's height and `height` is 0 when none of it shows (`top` is then 0
// for an element below the view and its height for one above).
struct VisiblePart {
    double top = 0;
    double height = 0;
    bool operator==(const VisiblePart&) const = default;
};

struct UiEvent {
    EventType type = EventType::Click;
    std::string value;  // input and change: the field's value; a checkbox's is "true" or "false"
    std::string key;    // keydown: the W3C key value ("Enter", "a", "Escape")
    // drop: the dropped folders' full paths, from the native drag data only (never from the page)
    std::vector<std::filesystem::path> paths;
    VisiblePart visible;  // scroll
};

using Handler = std::function<void(const UiEvent&)>;

// What the page must do synchronously, before C++ sees the event: preventDefault (a drop zone's
// dragover and drop) and stopping the bubbling (a card's remove button, a row's checkbox).
struct ListenOptions {
    bool prevent_default = false;
    bool stop_propagation = false;
};

struct Listener {
    EventType type = EventType::Click;
    Handler handler;
    ListenOptions options;
};

struct Node;

// A long list of which only the items near the part on screen are drawn, between two spacers that
// stand for the rest (see windowed_list.hpp). The heights must be what the stylesheet lays out,
// exactly: the spacers are made of them, and an error adds up along the list. Items are keyed, and
// no key starts with "window:" (the spacers' keys).
struct WindowedList {
    std::size_t count = 0;
    std::function<double(std::size_t)> height;  // item i's height in CSS pixels
    double gap = 0;                             // pixels between two items: the element's flex gap
    std::function<Node(std::size_t)> make;     // item i
};

struct Node {
    std::string tag;  // empty: a text node
    std::string key;  // identity among siblings, with the tag; empty: matched by position
    std::vector<std::pair<std::string, std::string>> attributes;
    std::optional<std::string> value;
    std::optional<bool> checked;
    std::string text;  // text nodes only
    // A promise from the component: two matched nodes with the same non-zero memo key hold the
    // same subtree (attributes, texts, listeners and all). The diff then keeps the old subtree as
    // it is, without walking it; see memo() and diff.hpp.
    std::uint64_t memo_key = 0;
    std::vector<Listener> listeners;
    std::vector<Node> children;
    // Children made only when needed (see memo_children): kept from the last render while the
    // memo number is the same, made by the function otherwise.
    std::uint64_t children_memo = 0;
    std::function<std::vector<Node>()> make_children;
    // Children drawn as a window of a long list; see window().
    std::shared_ptr<const WindowedList> windowed;
    NodeId id = 0;  // set when the node is rendered

    bool is_text() const { return tag.empty(); }
    // The attribute's value, or none.
    const std::string* attribute(std::string_view name) const;

    // Builders, for chaining on a temporary: element("div").cls("card").with_key(k).add(...).
    Node& with_key(std::string k) &;
    Node&& with_key(std::string k) && { return std::move(with_key(std::move(k))); }
    // Adds a class to the "class" attribute; an empty name adds nothing.
    Node& cls(std::string_view name) &;
    Node&& cls(std::string_view name) && { return std::move(cls(name)); }
    // Sets the attribute, replacing an earlier value of the same name.
    Node& attr(std::string name, std::string v) &;
    Node&& attr(std::string name, std::string v) && { return std::move(attr(std::move(name), std::move(v))); }
    // Sets the attribute only when the condition holds ("disabled", "selected", ...).
    Node& attr_if(bool condition, std::string name, std::string v = {}) &;
    Node&& attr_if(bool condition, std::string name, std::string v = {}) && {
        return std::move(attr_if(condition, std::move(name), std::move(v)));
    }
    // Marks the subtree as built from data of this version (an analysis' generation, say): a
    // render that builds it from the same version again costs the diff nothing. 0 marks nothing.
    Node& memo(std::uint64_t version) &;
    Node&& memo(std::uint64_t version) && { return std::move(memo(version)); }
    Node& with_value(std::string v) &;
    Node&& with_value(std::string v) && { return std::move(with_value(std::move(v))); }
    Node& with_checked(bool on) &;
    Node&& with_checked(bool on) && { return std::move(with_checked(on)); }
    Node& on(EventType type, Handler handler, ListenOptions options = {}) &;
    Node&& on(EventType type, Handler handler, ListenOptions options = {}) && {
        return std::move(on(type, std::move(handler), options));
    }
    Node& add(Node child) &;
    Node&& add(Node child) && { return std::move(add(std::move(child))); }
    Node& add(std::vector<Node> more) &;
    Node&& add(std::vector<Node> more) && { return std::move(add(std::move(more))); }
    // Adds a text node.
    Node& add_text(std::string t) &;
    Node&& add_text(std::string t) && { return std::move(add_text(std::move(t))); }
    // Children drawn from data the component names by a nonzero number (a version of a cached
    // view): when the last render drew this node (same place, tag and key) with the same number,
    // its children are taken over as they were, unbuilt and undiffed; otherwise `make` is called
    // once, in the diff, to make them. Thousands of rows then cost nothing on renders that change
    // something else. Replaces children added before.
    Node& memo_children(std::uint64_t memo, std::function<std::vector<Node>()> make) &;
    Node&& memo_children(std::uint64_t memo, std::function<std::vector<Node>()> make) && {
        return std::move(memo_children(memo, std::move(make)));
    }
    // The node's children are the items of a long list near the part of the node on screen: the
    // page reports that part as the user scrolls (and after every render), and the root draws the
    // window again when the part nears the edge of what it drew (windowed_list.hpp). A list that fits in the window has exactly its items as children. Replaces
    // children added before; the node must not take memo_children.
    Node& window(WindowedList list) &;
    Node&& window(WindowedList list) && { return std::move(window(std::move(list))); }
};

Node element(std::string tag);
Node text(std::string t);

}  // namespace web_view
