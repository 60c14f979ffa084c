#include "mxf/regxml_text.hpp"

#include "text/utf8.hpp"

#include <charconv>
#include <cstring>
#include <limits>

namespace ovik {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Optional sign, digits with an optional fraction (at least one digit in all), optional exponent.
bool is_decimal_number(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        while (i < text.size() && is_digit(text[i])) ++i, ++exponent_digits;
        if (exponent_digits == 0) return false;
    }
    return i == text.size();
}

std::optional<double> parse_decimal(std::string_view text) {
    if (!is_decimal_number(text)) return std::nullopt;
    if (text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Out of range: from_chars leaves the value unset; an overflow is infinite, an underflow zero.
    if (error == std::errc::result_out_of_range) {
        std::size_t exponent = text.find_first_of("eE");
        const bool tiny = exponent != std::string_view::npos && text.substr(exponent + 1).starts_with('-');
        const bool negative = text.front() == '-';
        if (tiny) return negative ? -0.0 : 0.0;
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::string_view local_name(const pugi::xml_node& node) {
    // Every element of a walk comes through here: the library's string scans, not a loop by byte.
    const char* name = node.name();
    const std::size_t length = std::strlen(name);
    const void* colon = ::memrchr(name, ':', length);
    if (colon == nullptr) return std::string_view(name, length);
    const char* local = static_cast<const char*>(colon) + 1;
    return std::string_view(local, static_cast<std::size_t>(name + length - local));
}

bool is_element(const pugi::xml_node& node, std::string_view name) {
    return node.type() == pugi::node_element && local_name(node) == name;
}

std::optional<std::string_view> element_text(const pugi::xml_node& element) {
    const pugi::xml_node child = element.first_child();
    if (!child) return std::nullopt;
    if (child.type() != pugi::node_pcdata && child.type() != pugi::node_cdata) return std::nullopt;
    return std::string_view(child.value());
}

pugi::xml_node find_descendant(const pugi::xml_node& element, std::string_view name) {
    pugi::xml_node found;
    for (pugi::xml_node child = element.first_child(); child && !found; child = child.next_sibling()) {
        for_each_element(child, [&](const pugi::xml_node& node) {
            if (local_name(node) != name) return true;
            found = node;
            return false;
        });
    }
    return found;
}

std::optional<std::string_view> find_text(const pugi::xml_node& element, std::string_view name) {
    return trimmed_text(find_descendant(element, name));
}

std::optional<std::string_view> trimmed_text(const pugi::xml_node& found) {
    if (!found) return std::nullopt;
    const std::optional<std::string_view> text = element_text(found);
    if (!text) return std::nullopt;
    const std::string_view trimmed = trim_unicode(*text);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

std::optional<std::uint64_t> parse_unsigned(std::string_view text, std::uint64_t max) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (!is_digit(c)) return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (max - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::uint64_t> parse_u64(std::string_view text) {
    return parse_unsigned(text, std::numeric_limits<std::uint64_t>::max());
}

std::optional<std::uint32_t> parse_u32(std::string_view text) {
    const auto value = parse_unsigned(text, std::numeric_limits<std::uint32_t>::max());
    if (!value) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

std::optional<std::int64_t> parse_i64(std::string_view text) {
    const bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    else if (text.starts_with('+')) text.remove_prefix(1);
    if (text.starts_with('+') || text.starts_with('-')) return std::nullopt;
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    const auto magnitude = parse_unsigned(text, negative ? max + 1 : max);
    if (!magnitude) return std::nullopt;
    if (!negative) return static_cast<std::int64_t>(*magnitude);
    if (*magnitude == max + 1) return std::numeric_limits<std::int64_t>::min();
    return -static_cast<std::int64_t>(*magnitude);
}

std::optional<std::uint32_t> find_u32(const pugi::xml_node& element, std::string_view name) {
    const auto text = find_text(element, name);
    return text ? parse_u32(*text) : std::nullopt;
}

std::optional<std::uint64_t> find_u64(const pugi::xml_node& element, std::string_view name) {
    const auto text = find_text(element, name);
    return text ? parse_u64(*text) : std::nullopt;
}

std::optional<double> parse_rational(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return parse_decimal(text);
    const auto numerator = parse_decimal(text.substr(0, slash));
    const auto denominator = parse_decimal(text.substr(slash + 1));
    if (!numerator || !denominator || *denominator == 0.0) return std::nullopt;
    return *numerator / *denominator;
}

pugi::xml_node first_element_child(const pugi::xml_node& node) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) return child;
    }
    return {};
}

}  // namespace ovik
