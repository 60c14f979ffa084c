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

// The buffers a thread's last tree left. Kept only up to these sizes, so that one large header
// does not hold memory for the rest of a scan.
struct ElementTree::Spare {
    static constexpr std::size_t most_nodes = 4096;
    static constexpr std::size_t most_chars = 256 * 1024;

    std::vector<Node> nodes;
    std::string chars;
    std::vector<std::uint32_t> open;

    ~Spare();
};

namespace {
// Set once the thread's spare buffers are gone, for trees that outlive them at the thread's end.
thread_local bool spare_gone = false;
}  // namespace

ElementTree::Spare::~Spare() { spare_gone = true; }

ElementTree::Spare* ElementTree::thread_spare() {
    if (spare_gone) return nullptr;
    thread_local Spare spare;
    return &spare;
}

ElementTree::~ElementTree() {
    if (nodes_.capacity() == 0 || nodes_.capacity() > Spare::most_nodes || chars_.capacity() > Spare::most_chars) {
        return;
    }
    Spare* spare = thread_spare();
    if (spare == nullptr || spare->nodes.capacity() != 0) return;
    nodes_.clear();
    chars_.clear();
    open_.clear();
    spare->nodes = std::move(nodes_);
    spare->chars = std::move(chars_);
    spare->open = std::move(open_);
}

void ElementTree::reserve(std::size_t elements, std::size_t chars) {
    if (nodes_.capacity() == 0 && chars_.capacity() <= std::string().capacity() && open_.capacity() == 0) {
        if (Spare* spare = thread_spare(); spare != nullptr && spare->nodes.capacity() != 0) {
            nodes_ = std::move(spare->nodes);
            chars_ = std::move(spare->chars);
            open_ = std::move(spare->open);
            spare->nodes = {};
            spare->chars = {};
            spare->open = {};
        }
    }
    nodes_.reserve(elements);
    chars_.reserve(chars);
    open_.reserve(64);
}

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
