#pragma once

#include <expected>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "smpte/dictionary.hpp"

namespace smpte::detail {

// Readers of the <Entries> element of each register. NODE entries (the register's headings) are
// not definitions and are left out, except in the Labels register, where a NODE label such as an
// operational pattern family is a label that files do write. Each reader fails on the first
// malformed entry with a text naming the entry and what is wrong with it.
std::expected<std::vector<ElementDefinition>, std::string> read_element_entries(const pugi::xml_node& entries);
std::expected<std::vector<GroupDefinition>, std::string> read_group_entries(const pugi::xml_node& entries);
std::expected<std::vector<TypeDefinition>, std::string> read_type_entries(const pugi::xml_node& entries);
std::expected<std::vector<LabelDefinition>, std::string> read_label_entries(const pugi::xml_node& entries);

}  // namespace smpte::detail
