#pragma once

// The tree the metadata walk reads: the elements of a RegXML document in document order, each with
// its local name and its own text, held in two flat arrays. The elements inside an element are the
// ones that follow it up to its end, so searching a subtree is a scan of one range, and building
// the tree allocates nothing per element.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace ovik {

class ElementTree;

// One element of an ElementTree, or no element (false). Valid while its tree lives unchanged.
class Element {
public:
    Element() = default;

    explicit operator bool() const { return tree_ != nullptr; }
    friend bool operator==(const Element&, const Element&) = default;

    // The name without its namespace prefix.
    std::string_view name() const;
    // The text of its first child, when that child is character data.
    std::optional<std::string_view> text() const;

    // The first element inside it, the next one beside it, the one it lies in: no element when
    // there is none.
    Element first_child() const;
    Element next_sibling() const;
    Element parent() const;

    // The element and every element inside it are the elements [index(), end()) of the tree.
    std::uint32_t index() const { return index_; }
    std::uint32_t end() const;
    const ElementTree& tree() const { return *tree_; }

private:
    friend class ElementTree;
    Element(const ElementTree* tree, std::uint32_t index) : tree_(tree), index_(index) {}

    const ElementTree* tree_ = nullptr;
    std::uint32_t index_ = 0;
};

class ElementTree {
public:
    ElementTree() = default;
    // Hands its buffers, when of a usual size, to the next tree its thread reserves room in.
    ~ElementTree();
    ElementTree(const ElementTree&) = default;
    ElementTree(ElementTree&&) noexcept = default;
    ElementTree& operator=(const ElementTree&) = default;
    ElementTree& operator=(ElementTree&&) noexcept = default;

    // The first element of the document; no element for a tree without any.
    Element root() const { return nodes_.empty() ? Element{} : Element(this, 0); }
    Element at(std::uint32_t index) const { return Element(this, index); }
    std::size_t size() const { return nodes_.size(); }

    // Building, in document order. open() starts an element inside the one opened last and not yet
    // closed; set_text() gives that element its text unless it has a child or a text already (as
    // the text would then not be its first child); close() ends it.
    // Room for `elements` elements and `chars` bytes of names and texts without growing: in the
    // buffers the last tree dropped on this thread left, when there are any (a scan builds a tree
    // for every file).
    void reserve(std::size_t elements, std::size_t chars);
    void open(std::string_view name);
    void set_text(std::string_view text);
    void close();

    // A point of the building to come back to: rewind() drops every element opened after it and
    // leaves open what was open then.
    struct Mark {
        std::size_t nodes = 0;
        std::size_t chars = 0;
        std::size_t open = 0;
        std::uint32_t innermost = UINT32_MAX;  // the element opened last and not closed, if any
    };
    Mark mark() const { return Mark{nodes_.size(), chars_.size(), open_.size(), open_.empty() ? none : open_.back()}; }
    void rewind(const Mark& mark);

    // The elements of a parsed document, with the text each element's first child holds when that
    // child is character data (comments and other nodes are left out).
    static ElementTree from_document(const pugi::xml_document& document);

private:
    friend class Element;
    static constexpr std::uint32_t none = UINT32_MAX;
    struct Spare;
    static Spare* thread_spare();

    struct Node {
        std::size_t name_begin = 0;  // into chars_
        std::size_t text_begin = 0;
        std::uint32_t name_size = 0;
        std::uint32_t text_size = 0;
        std::uint32_t end = 0;       // one past its last descendant
        std::uint32_t parent = none;
        bool has_text = false;
    };

    std::vector<Node> nodes_;
    std::string chars_;                 // the names and texts
    std::vector<std::uint32_t> open_;   // the elements opened and not yet closed
};

inline std::uint32_t Element::end() const { return tree_->nodes_[index_].end; }

inline std::string_view Element::name() const {
    const ElementTree::Node& node = tree_->nodes_[index_];
    return std::string_view(tree_->chars_).substr(node.name_begin, node.name_size);
}

inline std::optional<std::string_view> Element::text() const {
    const ElementTree::Node& node = tree_->nodes_[index_];
    if (!node.has_text) return std::nullopt;
    return std::string_view(tree_->chars_).substr(node.text_begin, node.text_size);
}

inline Element Element::first_child() const {
    const std::uint32_t next = index_ + 1;
    return next < end() ? Element(tree_, next) : Element{};
}

inline Element Element::next_sibling() const {
    const std::uint32_t after = end();
    const std::uint32_t parent = tree_->nodes_[index_].parent;
    const std::uint32_t limit = parent == ElementTree::none ? static_cast<std::uint32_t>(tree_->nodes_.size())
                                                            : tree_->nodes_[parent].end;
    return after < limit ? Element(tree_, after) : Element{};
}

inline Element Element::parent() const {
    const std::uint32_t parent = tree_->nodes_[index_].parent;
    return parent == ElementTree::none ? Element{} : Element(tree_, parent);
}

}  // namespace ovik
