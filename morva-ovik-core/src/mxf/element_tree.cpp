#include "mxf/element_tree.hpp"

#include <algorithm>
#include <cstring>

namespace ovik {
namespace {

std::string_view without_prefix(std::string_view name) {
    // Most names come without a prefix: looked for at library speed before the last one is.
    if (name.empty() || std::memchr(name.data(), ':', name.size()) == nullptr) return name;
    return name.substr(name.rfind(':') + 1);
}

}  // namespace

void ElementTree::open(std::string_view name) {
    name = without_prefix(name);
    Node node;
    node.name_begin = chars_.size();
    node.name_size = static_cast<std::uint32_t>(name.size());
    node.parent = open_.empty() ? none : open_.back();
    chars_.append(name);
    open_.push_back(static_cast<std::uint32_t>(nodes_.size()));
    nodes_.push_back(node);
}

void ElementTree::set_text(std::string_view text) {
    if (open_.empty()) return;
    const std::uint32_t current = open_.back();
    Node& node = nodes_[current];
    if (node.has_text || nodes_.size() != std::size_t{current} + 1) return;
    node.has_text = true;
    node.text_begin = chars_.size();
    node.text_size = static_cast<std::uint32_t>(text.size());
    chars_.append(text);
}

void ElementTree::close() {
    if (open_.empty()) return;
    nodes_[open_.back()].end = static_cast<std::uint32_t>(nodes_.size());
    open_.pop_back();
}

void ElementTree::rewind(const Mark& mark) {
    nodes_.resize(mark.nodes);
    chars_.resize(mark.chars);
    if (open_.size() >= mark.open && (mark.open == 0 || open_[mark.open - 1] == mark.innermost)) {
        open_.resize(mark.open);
        return;
    }
    // An element open at the mark was closed since: it and those around it are open again.
    open_.clear();
    for (std::uint32_t node = mark.innermost; node != none; node = nodes_[node].parent) open_.push_back(node);
    std::reverse(open_.begin(), open_.end());
}

ElementTree ElementTree::from_document(const pugi::xml_document& document) {
    ElementTree tree;
    // Iterative, so that deep documents cannot exhaust the stack.
    for (pugi::xml_node node = document.first_child(); node;) {
        if (node.type() == pugi::node_element) {
            tree.open(node.name());
            const pugi::xml_node first = node.first_child();
            if (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata) tree.set_text(first.value());
            if (first) {
                node = first;
                continue;
            }
            tree.close();
        }
        // Up past every last child, closing the elements left on the way.
        while (!node.next_sibling()) {
            node = node.parent();
            if (node.type() != pugi::node_element) return tree;  // back at the document
            tree.close();
        }
        node = node.next_sibling();
    }
    return tree;
}

}  // namespace ovik
