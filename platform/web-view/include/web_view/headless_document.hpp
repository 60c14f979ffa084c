#pragma once

// An in-memory document that applies the same operations as the page, for tests. Its canonical
// serialization is the one the page script gives (web_view_gtk compares them), so a test of the
// headless document speaks for the page.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "web_view/operations.hpp"
#include "web_view/surface.hpp"

namespace web_view {

struct DomNode {
    NodeId id = 0;
    NodeId parent = 0;
    std::string tag;  // empty: a text node
    std::string key;
    std::string text;
    std::vector<std::pair<std::string, std::string>> attributes;  // in the order they were set
    std::optional<std::string> value;
    std::optional<bool> checked;
    std::string listeners;  // the listener spec
    std::vector<NodeId> children;

    const std::string* attribute(std::string_view name) const;
    bool has_class(std::string_view name) const;
};

class HeadlessDocument final : public Surface {
public:
    HeadlessDocument();

    // Applies the operations; an operation naming an id that is not there (or, for create, one
    // that is) is recorded in faults() and skipped, never a crash.
    void apply(std::span<const Operation> operations) override;
    const std::vector<std::string>& faults() const { return faults_; }

    // The canonical text of the mount element's children: elements as <tag a="v"> with the
    // attributes sorted by name, then .value, .checked and @on (the listener spec) when set;
    // text nodes in double quotes; text escaped (& < > ").
    std::string serialize() const;
    std::string serialize(NodeId id) const;

    const DomNode* find(NodeId id) const;
    const DomNode& node(NodeId id) const;  // the node must exist
    bool contains(NodeId id) const { return nodes_.contains(id); }
    // Every text below the node, in document order.
    std::string text_content(NodeId id) const;

    // Queries, in document order. by_text finds the elements whose own text (their direct text
    // nodes) equals the text, and the innermost ones whose whole text content does, both trimmed
    // of spaces (a button with an icon beside its label is found by the label). by_role knows explicit role attributes and the implicit
    // roles of button, a, img, h1-h6, textarea and the input types checkbox, radio and text.
    std::vector<NodeId> by_key(std::string_view key) const;
    std::vector<NodeId> by_text(std::string_view text) const;
    std::vector<NodeId> by_class(std::string_view name) const;
    std::vector<NodeId> by_role(std::string_view role) const;
    std::vector<NodeId> by_tag(std::string_view tag) const;
    std::vector<NodeId> by_attribute(std::string_view name, std::string_view value) const;
    std::vector<NodeId> all() const;  // every node below the mount element

    // Sets a property as the user would by typing or ticking (the page's own state).
    void set_user_value(NodeId id, std::string value);
    void set_user_checked(NodeId id, bool on);

private:
    DomNode* lookup(NodeId id);
    bool insert(NodeId parent, NodeId id, NodeId before, const char* what);
    void detach(NodeId id);
    void forget(NodeId id);
    void collect(NodeId id, const std::function<bool(const DomNode&)>& match, std::vector<NodeId>& out) const;
    void fault(std::string text);

    std::unordered_map<NodeId, DomNode> nodes_;
    std::vector<std::string> faults_;
};

// The implicit or explicit ARIA role of an element, or empty.
std::string role_of(const DomNode& node);

}  // namespace web_view
