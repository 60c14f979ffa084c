#pragma once

// Reading values out of a parsed RegXML document: element names without their prefixes, the text
// of an element, the first descendant of a name, and the number forms RegXML writes.

#include <cstdint>
#include <optional>
#include <string_view>

#include <pugixml.hpp>

namespace ovik {

// The element's local name: its name without a namespace prefix.
std::string_view local_name(const pugi::xml_node& node);

// True for an element whose local name is exactly `name` (case counts).
bool is_element(const pugi::xml_node& node, std::string_view name);

// The element's own text: its first child node's value when that child is character data.
std::optional<std::string_view> element_text(const pugi::xml_node& element);

// The first element named `name` among the descendants of `element`, in document order; an empty
// node when there is none.
pugi::xml_node find_descendant(const pugi::xml_node& element, std::string_view name);

// The trimmed text of the first descendant named `name`; absent when there is none, or when that
// first one has no text or only white space.
std::optional<std::string_view> find_text(const pugi::xml_node& element, std::string_view name);

// The element's own text trimmed, as find_text reads the element it finds: absent for an empty
// node, an element without text, or one of only white space.
std::optional<std::string_view> trimmed_text(const pugi::xml_node& element);

// An optional "+" and one or more ASCII digits whose value is at most `max`.
std::optional<std::uint64_t> parse_unsigned(std::string_view text, std::uint64_t max);
std::optional<std::uint64_t> parse_u64(std::string_view text);
std::optional<std::uint32_t> parse_u32(std::string_view text);

// An optional sign and ASCII digits that fit a signed 64-bit number.
std::optional<std::int64_t> parse_i64(std::string_view text);

std::optional<std::uint32_t> find_u32(const pugi::xml_node& element, std::string_view name);
std::optional<std::uint64_t> find_u64(const pugi::xml_node& element, std::string_view name);

// "30000/1001" as the quotient, or a plain decimal number; absent for anything else and for a zero
// denominator.
std::optional<double> parse_rational(std::string_view text);

// Calls visit(element) for `start` and then every element inside it, in document order, until
// visit returns false. Iterative, so deep documents cannot exhaust the stack.
template <class Visit>
void for_each_element(const pugi::xml_node& start, Visit&& visit) {
    pugi::xml_node node = start;
    while (node) {
        if (node.type() == pugi::node_element && !visit(node)) return;
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && node != start && !node.next_sibling()) node = node.parent();
        if (!node || node == start) return;
        node = node.next_sibling();
    }
}

// The first child that is an element; other nodes are passed over.
pugi::xml_node first_element_child(const pugi::xml_node& node);

}  // namespace ovik
