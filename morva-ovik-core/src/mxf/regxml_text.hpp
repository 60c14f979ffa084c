#pragma once

// Reading values out of a RegXML document's elements: element names without their prefixes, the
// text of an element, the first descendant of a name, and the number forms RegXML writes.

#include <cstdint>
#include <optional>
#include <string_view>

#include "mxf/element_tree.hpp"

namespace ovik {

// The element's local name: its name without a namespace prefix.
inline std::string_view local_name(const Element& node) { return node ? node.name() : std::string_view{}; }

// True for an element whose local name is exactly `name` (case counts).
inline bool is_element(const Element& node, std::string_view name) { return node && node.name() == name; }

// The element's own text: its first child node's value when that child is character data.
inline std::optional<std::string_view> element_text(const Element& element) {
    if (!element) return std::nullopt;
    return element.text();
}

// The first element named `name` among the descendants of `element`, in document order; an empty
// node when there is none.
Element find_descendant(const Element& element, std::string_view name);

// The trimmed text of the first descendant named `name`; absent when there is none, or when that
// first one has no text or only white space.
std::optional<std::string_view> find_text(const Element& element, std::string_view name);

// The element's own text trimmed, as find_text reads the element it finds: absent for an empty
// node, an element without text, or one of only white space.
std::optional<std::string_view> trimmed_text(const Element& element);

// An optional "+" and one or more ASCII digits whose value is at most `max`.
std::optional<std::uint64_t> parse_unsigned(std::string_view text, std::uint64_t max);
std::optional<std::uint64_t> parse_u64(std::string_view text);
std::optional<std::uint32_t> parse_u32(std::string_view text);

// An optional sign and ASCII digits that fit a signed 64-bit number.
std::optional<std::int64_t> parse_i64(std::string_view text);

std::optional<std::uint32_t> find_u32(const Element& element, std::string_view name);
std::optional<std::uint64_t> find_u64(const Element& element, std::string_view name);

// "30000/1001" as the quotient, or a plain decimal number; absent for anything else and for a zero
// denominator.
std::optional<double> parse_rational(std::string_view text);

// Calls visit(element) for `start` and then every element inside it, in document order, until
// visit returns false.
template <class Visit>
void for_each_element(const Element& start, Visit&& visit) {
    if (!start) return;
    const ElementTree& tree = start.tree();
    for (std::uint32_t i = start.index(), end = start.end(); i < end; ++i) {
        if (!visit(tree.at(i))) return;
    }
}

// The first child that is an element; other nodes are passed over.
Element first_element_child(const Element& node);

}  // namespace ovik
