#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "smpte/identifiers.hpp"

namespace smpte::detail {

// One register's XML text parsed into a tree, with the checks every register shares: the text is
// well-formed XML, holds no document type declaration, and its root element has the expected name.
// On success `entries()` is the register's <Entries> element.
class RegisterDocument {
public:
    // `root_name` is the expected local name of the root element, e.g. "ElementsRegister".
    static std::expected<RegisterDocument, std::string> parse(std::string_view xml, std::string_view root_name);

    pugi::xml_node entries() const noexcept { return entries_; }

private:
    // The tree is large and must not move once the entries node points into it.
    std::unique_ptr<pugi::xml_document> document_;
    pugi::xml_node entries_;
};

// The local part of an element name ("UL" for both "UL" and "reg:UL").
std::string_view local_name(const pugi::xml_node& node) noexcept;

// The element's own text with ASCII white space trimmed at both ends; empty when it has none.
std::string_view trimmed_text(const pugi::xml_node& node) noexcept;

// Readers of the register's value texts; each gives nothing for a malformed text.
std::optional<UL> read_ul(std::string_view text) noexcept;
std::optional<bool> read_bool(std::string_view text) noexcept;
std::optional<std::uint32_t> read_decimal_u32(std::string_view text) noexcept;
std::optional<std::uint16_t> read_local_tag(std::string_view text) noexcept;  // 1 to 4 hex digits

}  // namespace smpte::detail
