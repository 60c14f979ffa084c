/*
 * Builds the node trees that describe a page, and translates between event types and their names.
 * The builder methods change the node in place and return it, so calls can be chained. Children
 * are either held directly or described by a function or a windowed list, and choosing one of the
 * latter discards those added before.
 */
#include "web_view/node.hpp"

namespace web_view {

namespace {
// Checked at compile time, because event_type_name uses the enum value as an index; a row out of
// order would silently give the wrong name.
constexpr bool rows_in_type_order() {
    for (std::size_t i = 0; i < event_types.size(); ++i) {
        if (static_cast<std::size_t>(event_types[i].type) != i) return false;
    }
    return true;
}
static_assert(rows_in_type_order(), "row i is the event type i");
// Scroll has to stay the last enumerator for this count to hold. A type added after it would not
// be covered by the check.
static_assert(event_types.size() == static_cast<std::size_t>(EventType::Scroll) + 1, "one row for every event type");
}  // namespace

std::string_view event_type_name(EventType type) { return event_types[static_cast<std::size_t>(type)].name; }

// A name that is not in the table gives nullopt, so the caller decides what an unknown event
// means.
std::optional<EventType> event_type_from_name(std::string_view name) {
    for (const auto& row : event_types) {
        if (row.name == name) return row.type;
    }
    return std::nullopt;
}

const std::string* Node::attribute(std::string_view name) const {
    for (const auto& [n, v] : attributes) {
        if (n == name) return &v;
    }
    return nullptr;
}

Node& Node::with_key(std::string k) & {
    key = std::move(k);
    return *this;
}

// Adds to the class attribute, creating it when absent: "row" and then "selected" gives "row
// selected". Repeated names are not filtered out.
Node& Node::cls(std::string_view name) & {
    if (name.empty()) return *this;  // cls(selected ? "selected" : "")
    for (auto& [n, v] : attributes) {
        if (n == "class") {
            if (!v.empty()) v += ' ';
            v += name;
            return *this;
        }
    }
    attributes.emplace_back("class", std::string(name));
    return *this;
}

// Replaces an existing value, so setting "class" here drops what cls collected before, while a
// later cls call appends to it.
Node& Node::attr(std::string name, std::string v) & {
    for (auto& [n, old] : attributes) {
        if (n == name) {
            old = std::move(v);
            return *this;
        }
    }
    attributes.emplace_back(std::move(name), std::move(v));
    return *this;
}

Node& Node::attr_if(bool condition, std::string name, std::string v) & {
    if (condition) attr(std::move(name), std::move(v));
    return *this;
}

Node& Node::memo(std::uint64_t version) & {
    memo_key = version;
    return *this;
}

Node& Node::with_value(std::string v) & {
    value = std::move(v);
    return *this;
}

Node& Node::with_checked(bool on) & {
    checked = on;
    return *this;
}

// Listeners accumulate, also several for one type, and dispatch runs those on the same node in the
// order added.
Node& Node::on(EventType type, Handler handler, ListenOptions options) & {
    listeners.push_back(Listener{type, std::move(handler), options});
    return *this;
}

Node& Node::add(Node child) & {
    children.push_back(std::move(child));
    return *this;
}

Node& Node::add(std::vector<Node> more) & {
    if (children.empty()) {
        // With no children yet, the whole vector is taken over instead of moving its nodes one by
        // one.
        children = std::move(more);
    } else {
        for (auto& child : more) children.push_back(std::move(child));
    }
    return *this;
}

// The qualified name is needed because the member called text hides the free function inside the
// class.
Node& Node::add_text(std::string t) & { return add(web_view::text(std::move(t))); }

// Only stores the function and does not call it. Children added earlier are dropped, so that the
// list has a single source.
Node& Node::memo_children(std::uint64_t memo, std::function<std::vector<Node>()> make) & {
    children.clear();
    children_memo = memo;
    make_children = std::move(make);
    return *this;
}

Node& Node::window(WindowedList list) & {
    children.clear();
    // Clears what memo_children may have set, so the node does not describe its children in two
    // ways.
    children_memo = 0;
    make_children = nullptr;
    // Held through a shared pointer to const, so copies of the node share one list that cannot be
    // changed through it.
    windowed = std::make_shared<const WindowedList>(std::move(list));
    // The page reports the part on screen only to elements that listen for it; the root takes the
    // report (Root::deliver), so no handler is needed.
    bool listening = false;
    // A scroll listener added earlier already gets the report, so a second one is added only when
    // there is none. Dispatch skips the empty handler.
    for (const auto& listener : listeners) listening = listening || listener.type == EventType::Scroll;
    if (!listening) listeners.push_back(Listener{EventType::Scroll, nullptr, {}});
    return *this;
}

Node element(std::string tag) {
    Node node;
    node.tag = std::move(tag);
    return node;
}

// Leaves the tag empty, which is what marks a node as text.
Node text(std::string t) {
    Node node;
    node.text = std::move(t);
    return node;
}

}  // namespace web_view
