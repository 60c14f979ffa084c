/*
 * Keeps a page as a flat map of nodes in memory, changes it through batches of operations, and
 * answers questions about the result. Nodes refer to each other by id: a parent lists its children
 * in order and each child stores its parent, so the two sides must change together. An empty tag
 * marks a text node, which cannot have children, attributes or listeners. An operation that does
 * not fit the tree is recorded as a fault and skipped, and the batch goes on with the next one.
 * The searches share one walk below the mount, so their ids come back in document order.
 */
#include "web_view/headless_document.hpp"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "ascii_text/ascii_space.hpp"
#include "variant_support/overloaded.hpp"

namespace web_view {

namespace {

using ascii_text::trim_ascii_space;
using variant_support::Overloaded;

// Appends to out instead of returning a string, so nested serialization builds on one buffer. The
// double quote is replaced too, because both text and attribute values are written between quotes
// and a raw one would look like their end.
void escape_into(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
}

}  // namespace

// The pointer refers into the node's own attribute list, so it must not be kept across a change to
// that list. Null means the attribute is absent, which differs from present but empty.
const std::string* DomNode::attribute(std::string_view name) const {
    for (const auto& [n, v] : attributes) {
        if (n == name) return &v;
    }
    return nullptr;
}

// Compares whole space-separated words, so "btn" is not found in "btn-wide". For "btn on", the
// first pass compares "btn", drops four characters and then compares "on".
bool DomNode::has_class(std::string_view name) const {
    const std::string* classes = attribute("class");
    if (classes == nullptr) return false;
    std::string_view rest = *classes;
    while (!rest.empty()) {
        const auto space = rest.find(' ');
        if (rest.substr(0, space) == name) return true;
        // The last word has no space after it. Without this break, npos + 1 would wrap to 0,
        // nothing would be removed and the loop would never end.
        if (space == std::string_view::npos) break;
        rest.remove_prefix(space + 1);
    }
    return false;
}

// An explicit role attribute wins over the tag, whatever it holds. Otherwise a small set of tags
// is mapped, and an empty result means that no role is known, as for a div or an input of type
// "number".
std::string role_of(const DomNode& node) {
    if (const std::string* role = node.attribute("role")) return *role;
    const std::string& t = node.tag;
    if (t == "button") return "button";
    if (t == "a") return "link";
    if (t == "img") return "img";
    if (t == "textarea") return "textbox";
    // The size test comes first, so that reading t[1] is within the tag and longer names such as
    // "header" do not match; "h1" to "h6" do.
    if (t.size() == 2 && t[0] == 'h' && t[1] >= '1' && t[1] <= '6') return "heading";
    if (t == "input") {
        const std::string* type = node.attribute("type");
        // An input without a type attribute counts as a text field, the same as type "text".
        if (type == nullptr || *type == "text" || *type == "search") return "textbox";
        if (*type == "checkbox") return "checkbox";
        if (*type == "radio") return "radio";
    }
    return {};
}

// The mount exists before any operation, since the first created node needs a parent. It is also
// where the upward walk in insert ends and where the searches start.
HeadlessDocument::HeadlessDocument() {
    DomNode mount;
    mount.id = mount_id;
    mount.tag = "div";
    mount.attributes.emplace_back("id", "main");
    nodes_.emplace(mount_id, std::move(mount));
}

DomNode* HeadlessDocument::lookup(NodeId id) {
    auto found = nodes_.find(id);
    return found == nodes_.end() ? nullptr : &found->second;
}

const DomNode* HeadlessDocument::find(NodeId id) const {
    auto found = nodes_.find(id);
    return found == nodes_.end() ? nullptr : &found->second;
}

// For callers that require the node: an unknown id throws here, while find returns null for it.
const DomNode& HeadlessDocument::node(NodeId id) const {
    const DomNode* found = find(id);
    if (found == nullptr) throw std::out_of_range("no node " + std::to_string(id) + " in the headless document");
    return *found;
}

void HeadlessDocument::fault(std::string text) { faults_.push_back(std::move(text)); }

// Takes the id out of its parent's child list only. The node stays in the map and its parent field
// keeps the old value, which a following insert relies on or overwrites.
void HeadlessDocument::detach(NodeId id) {
    DomNode* node = lookup(id);
    if (node == nullptr) return;
    if (DomNode* parent = lookup(node->parent)) std::erase(parent->children, id);
}

// Erases the node and everything below it, children first. It does not touch the parent's child
// list, so detach must run before it; afterwards the node's parent could no longer be looked up.
void HeadlessDocument::forget(NodeId id) {
    DomNode* node = lookup(id);
    if (node == nullptr) return;
    const auto children = node->children;
    for (NodeId child : children) forget(child);
    nodes_.erase(id);
}

// Links a node that is already in the map under a parent, in front of the sibling "before", or at
// the end when that is 0. All checks come before the first change, so a false return leaves the
// tree as it was, with one fault added. The word in "what" only names the operation in that fault.
bool HeadlessDocument::insert(NodeId parent_id, NodeId id, NodeId before, const char* what) {
    DomNode* parent = lookup(parent_id);
    if (parent == nullptr || parent->tag.empty()) {
        fault(std::string(what) + " " + std::to_string(id) + ": no element " + std::to_string(parent_id));
        return false;
    }
    // An element may not go inside itself (a move into its own subtree).
    for (NodeId up = parent_id; up != mount_id;) {
        if (up == id) {
            fault(std::string(what) + " " + std::to_string(id) + ": into its own subtree");
            return false;
        }
        // Every linked node leads up to the mount, so the walk ends. If node 5 contains 8 and 5 is
        // to move under 8, the walk goes from 8 to 5 and stops with a fault instead of making a
        // cycle.
        up = nodes_.at(up).parent;
    }
    auto& siblings = parent->children;
    auto at = siblings.end();
    if (before != 0) {
        // The sibling must be a child of this very parent; one that exists elsewhere in the tree
        // is a fault too.
        at = std::find(siblings.begin(), siblings.end(), before);
        if (at == siblings.end()) {
            fault(std::string(what) + " " + std::to_string(id) + ": " + std::to_string(before) + " is not a child of " +
                  std::to_string(parent_id));
            return false;
        }
    }
    siblings.insert(at, id);
    nodes_.at(id).parent = parent_id;
    return true;
}

// Applies the operations strictly in order, each one seeing the tree left by those before it. A
// create must therefore come before the operations that use its id.
void HeadlessDocument::apply(std::span<const Operation> operations) {
    for (const auto& operation : operations) {
        std::visit(
            Overloaded{
                [&](const op::Create& o) {
                    if (o.id == mount_id || contains(o.id)) {
                        fault("create " + std::to_string(o.id) + ": the id is taken");
                        return;
                    }
                    DomNode node;
                    node.id = o.id;
                    node.tag = o.tag;
                    node.text = o.text;
                    node.key = o.key;
                    // The node enters the map before it is linked, because insert writes its
                    // parent field through the map. If linking fails it is erased again, so no
                    // unattached node remains and the id stays free.
                    nodes_.emplace(o.id, std::move(node));
                    if (!insert(o.parent, o.id, o.before, "create")) nodes_.erase(o.id);
                },
                [&](const op::Remove& o) {
                    if (o.id == mount_id || !contains(o.id)) return fault("remove " + std::to_string(o.id) + ": no such node");
                    // Unlinking first keeps the parent from listing an id that is no longer in the
                    // map.
                    detach(o.id);
                    forget(o.id);
                },
                [&](const op::Move& o) {
                    if (o.id == mount_id || !contains(o.id)) return fault("move " + std::to_string(o.id) + ": no such node");
                    // Once detached, the node would not be found among the siblings, so this case
                    // gets its own message before anything changes.
                    if (o.id == o.before) return fault("move " + std::to_string(o.id) + ": before itself");
                    DomNode* old = lookup(nodes_.at(o.id).parent);
                    // The index is taken before the detach so that a failed move can be undone
                    // exactly. With children 5, 6, 7 and a move of 6, the index is 1; the detach
                    // leaves 5, 7, and inserting at 1 gives 5, 6, 7 again. The parent field needs
                    // no repair, as a failed insert does not write it.
                    const auto old_at = std::find(old->children.begin(), old->children.end(), o.id) - old->children.begin();
                    detach(o.id);
                    if (!insert(o.parent, o.id, o.before, "move")) {
                        old->children.insert(old->children.begin() + old_at, o.id);  // the move failed: put it back
                    }
                },
                [&](const op::SetAttribute& o) {
                    DomNode* node = lookup(o.id);
                    if (node == nullptr || node->tag.empty()) return fault("attribute on " + std::to_string(o.id));
                    // Overwriting in place keeps each name at most once in the list, which the
                    // lookup by name depends on, since it stops at the first match.
                    for (auto& [name, value] : node->attributes) {
                        if (name == o.name) {
                            value = o.value;
                            return;
                        }
                    }
                    node->attributes.emplace_back(o.name, o.value);
                },
                [&](const op::RemoveAttribute& o) {
                    DomNode* node = lookup(o.id);
                    if (node == nullptr || node->tag.empty()) return fault("remove attribute on " + std::to_string(o.id));
                    std::erase_if(node->attributes, [&](const auto& a) { return a.first == o.name; });
                },
                [&](const op::SetText& o) {
                    DomNode* node = lookup(o.id);
                    // The tag test is the reverse of the other operations: only text nodes take
                    // text. An element's text changes through its text children.
                    if (node == nullptr || !node->tag.empty()) return fault("text on " + std::to_string(o.id));
                    node->text = o.text;
                },
                [&](const op::SetProperty& o) {
                    DomNode* node = lookup(o.id);
                    if (node == nullptr || node->tag.empty()) return fault("property on " + std::to_string(o.id));
                    if (o.name == "checked") {
                        // Three states are kept: no value clears the property, "true" sets it, and
                        // any other string means false. Serialization leaves out the cleared state
                        // but writes false.
                        node->checked = o.value ? std::optional<bool>(*o.value == "true") : std::nullopt;
                    } else if (o.name == "value") {
                        node->value = o.value;
                    } else {
                        fault("unknown property " + o.name);
                    }
                },
                [&](const op::SetListeners& o) {
                    DomNode* node = lookup(o.id);
                    if (node == nullptr || node->tag.empty()) return fault("listeners on " + std::to_string(o.id));
                    // The new spec replaces the previous one as a whole; nothing is merged.
                    node->listeners = o.spec;
                },
            },
            operation);
    }
}

// Writes the node and its subtree as one string, for comparing trees. Every element gets a closing
// tag, also an input, so the output is a uniform notation and not strict HTML. An unknown id
// throws through node().
std::string HeadlessDocument::serialize(NodeId id) const {
    const DomNode& n = node(id);
    std::string out;
    if (n.tag.empty()) {
        // Quoted, so that an empty text node and two adjacent ones show.
        out += '"';
        escape_into(out, n.text);
        out += '"';
        return out;
    }
    out += '<';
    out += n.tag;
    // A sorted copy makes the output independent of the order in which attributes were set, and
    // leaves the node itself unchanged.
    auto attributes = n.attributes;
    std::sort(attributes.begin(), attributes.end());
    auto write = [&](std::string_view name, std::string_view value) {
        out += ' ';
        out += name;
        out += "=\"";
        escape_into(out, value);
        out += '"';
    };
    for (const auto& [name, value] : attributes) write(name, value);
    // Properties carry a leading dot and listeners an at sign, so a value property can be told
    // from an attribute of the same name.
    if (n.value) write(".value", *n.value);
    if (n.checked) write(".checked", *n.checked ? "true" : "false");
    if (!n.listeners.empty()) write("@on", n.listeners);
    out += '>';
    for (NodeId child : n.children) out += serialize(child);
    out += "</";
    out += n.tag;
    out += '>';
    return out;
}

// Starts at the children of the mount, so the mount's own div does not appear.
std::string HeadlessDocument::serialize() const {
    std::string out;
    for (NodeId child : node(mount_id).children) out += serialize(child);
    return out;
}

// Joins the text below the node in document order with nothing between the pieces: two spans
// holding "a" and "b" give "ab".
std::string HeadlessDocument::text_content(NodeId id) const {
    const DomNode& n = node(id);
    if (n.tag.empty()) return n.text;
    std::string out;
    for (NodeId child : n.children) out += text_content(child);
    return out;
}

// Visits each node before its children and leaves out the start node itself, which is why the
// mount is never among the results.
void HeadlessDocument::collect(NodeId id, const std::function<bool(const DomNode&)>& match,
                               std::vector<NodeId>& out) const {
    for (NodeId child : node(id).children) {
        if (match(node(child))) out.push_back(child);
        collect(child, match, out);
    }
}

// Nodes without a key are left out even when the key asked for is empty.
std::vector<NodeId> HeadlessDocument::by_key(std::string_view key) const {
    std::vector<NodeId> out;
    collect(mount_id, [&](const DomNode& n) { return !n.key.empty() && n.key == key; }, out);
    return out;
}

// Finds elements by their visible text, trimmed at both ends; the argument itself is compared as
// given. An element matches through its direct text children alone, or through its whole content
// if no child element already has that text. For a div around a span with "Save", only the span is
// returned; for a div with spans "Sa" and "ve", the div is.
std::vector<NodeId> HeadlessDocument::by_text(std::string_view text) const {
    std::vector<NodeId> out;
    collect(mount_id,
            [&](const DomNode& n) {
                if (n.tag.empty()) return false;
                std::string own;
                for (NodeId child : n.children) {
                    if (node(child).tag.empty()) own += node(child).text;
                }
                // A button with an icon beside its label is found by the label.
                if (trim_ascii_space(own) == text) return true;
                if (trim_ascii_space(text_content(n.id)) != text) return false;
                // Innermost: no child element carries the same text.
                for (NodeId child : n.children) {
                    const DomNode& c = node(child);
                    if (!c.tag.empty() && trim_ascii_space(text_content(child)) == text) return false;
                }
                return true;
            },
            out);
    return out;
}

std::vector<NodeId> HeadlessDocument::by_class(std::string_view name) const {
    std::vector<NodeId> out;
    collect(mount_id, [&](const DomNode& n) { return n.has_class(name); }, out);
    return out;
}

// Text nodes are excluded explicitly, because role_of gives them an empty role and a search for
// the empty role would return them.
std::vector<NodeId> HeadlessDocument::by_role(std::string_view role) const {
    std::vector<NodeId> out;
    collect(mount_id, [&](const DomNode& n) { return !n.tag.empty() && role_of(n) == role; }, out);
    return out;
}

std::vector<NodeId> HeadlessDocument::by_attribute(std::string_view name, std::string_view value) const {
    std::vector<NodeId> out;
    collect(mount_id, [&](const DomNode& n) {
        const std::string* v = n.attribute(name);
        return v != nullptr && *v == value;
    }, out);
    return out;
}

// Because text nodes have an empty tag, an empty argument selects exactly those.
std::vector<NodeId> HeadlessDocument::by_tag(std::string_view tag) const {
    std::vector<NodeId> out;
    collect(mount_id, [&](const DomNode& n) { return n.tag == tag; }, out);
    return out;
}

std::vector<NodeId> HeadlessDocument::all() const {
    std::vector<NodeId> out;
    collect(mount_id, [](const DomNode&) { return true; }, out);
    return out;
}

// Stands for what a user does to a field, so it changes the property directly, outside any
// operation. An unknown id is ignored without a fault.
void HeadlessDocument::set_user_value(NodeId id, std::string value) {
    if (DomNode* n = lookup(id)) n->value = std::move(value);
}

void HeadlessDocument::set_user_checked(NodeId id, bool on) {
    if (DomNode* n = lookup(id)) n->checked = on;
}

}  // namespace web_view
