/*
 * Parses a register's XML text into a tree, checks its outer shape and finds its <Entries>
 * element. The small readers below turn element texts into labels, flags and numbers, and answer a
 * malformed text with an empty optional, leaving the error wording to their callers.
 */
#include "register_document.hpp"

#include <charconv>

#include "ascii_text/ascii_space.hpp"

namespace smpte::detail {
namespace {

// The result is a view into `name`, so it lives only as long as the tree that owns the name.
std::string_view local_part(const char* name) noexcept {
    std::string_view view(name);
    if (const auto colon = view.rfind(':'); colon != std::string_view::npos) view.remove_prefix(colon + 1);
    return view;
}

// pcdata and cdata are kept so that values are read whichever way they are written; escapes are
// decoded. Comments, processing instructions and white-space-only text are dropped. Document type
// declarations are kept in the tree only so that they can be found and refused.
constexpr unsigned parse_options = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_doctype;

}  // namespace

std::expected<RegisterDocument, std::string> RegisterDocument::parse(std::string_view xml,
                                                                     std::string_view root_name) {
    RegisterDocument result;
    result.document_ = std::make_unique<pugi::xml_document>();
    // `load_buffer` parses a private copy, so `xml` need not outlive this call.
    const pugi::xml_parse_result parsed =
        result.document_->load_buffer(xml.data(), xml.size(), parse_options, pugi::encoding_utf8);
    if (!parsed) {
        if (parsed.status == pugi::status_no_document_element) return std::unexpected("the text holds no XML element");
        return std::unexpected("XML parse error at byte " + std::to_string(parsed.offset) + ": " +
                               parsed.description());
    }
    // This search works only because `parse_doctype` is set; without it the parser would skip the
    // declaration and leave no node to find.
    for (const pugi::xml_node node : result.document_->children()) {
        if (node.type() == pugi::node_doctype) {
            return std::unexpected("document type declarations are not allowed");
        }
    }
    const pugi::xml_node root = result.document_->document_element();
    if (local_name(root) != root_name) {
        return std::unexpected("the root element is <" + std::string(root.name()) + ">, expected <" +
                               std::string(root_name) + ">");
    }
    // The first <Entries> directly under the root is taken, even when it has no children.
    for (const pugi::xml_node child : root.children()) {
        if (child.type() == pugi::node_element && local_name(child) == "Entries") {
            result.entries_ = child;
            return result;
        }
    }
    return std::unexpected("the register has no <Entries> element");
}

std::string_view local_name(const pugi::xml_node& node) noexcept { return local_part(node.name()); }

// `child_value` gives the first text or CDATA child only, so text after a nested element is not
// read. The view points into the tree.
std::string_view trimmed_text(const pugi::xml_node& node) noexcept { return ascii_text::trim_ascii_space(node.child_value()); }

std::optional<UL> read_ul(std::string_view text) noexcept { return UL::from_urn(text); }

std::optional<bool> read_bool(std::string_view text) noexcept {
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

std::optional<std::uint32_t> read_decimal_u32(std::string_view text) noexcept {
    std::uint32_t value = 0;
    if (text.empty()) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // `from_chars` stops at the first character it can't use, so "12px" yields 12 with `end`
    // before "px" and is refused here. 4294967296 is refused through `error`.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::uint16_t> read_local_tag(std::string_view text) noexcept {
    // Four hex digits are at most 0xffff, so the value always fits; "3c0a" gives 15370. A "0x"
    // prefix is refused, because parsing stops at the x.
    if (text.empty() || text.size() > 4) return std::nullopt;
    std::uint16_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace smpte::detail
