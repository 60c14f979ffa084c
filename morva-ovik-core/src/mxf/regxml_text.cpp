/*
 * Finds elements by name in an ElementTree and turns their text into trimmed views or numbers. The
 * number lookups go through find_text, which searches the descendants and trims what it finds, and
 * then through a strict parser that must accept the whole text. An absent element, a blank text
 * and a malformed or too large integer all come back as nullopt, never as zero or a clamped value.
 * The text views point into the tree's own storage and last only as long as it stays unchanged.
 */
#include "mxf/regxml_text.hpp"

#include "text/utf8.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

namespace ovik {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Optional sign, digits with an optional fraction (at least one digit in all), optional exponent.
bool is_decimal_number(std::string_view text) {
    // ".5", "5." and "-1e3" pass; ".", "1e" and an empty text do not.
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
    // The check comes first because from_chars would also take words such as "inf" and "nan", and
    // would stop quietly at trailing characters.
    if (!is_decimal_number(text)) return std::nullopt;
    // from_chars refuses a leading plus. At least one digit is known to follow, so the text cannot
    // become empty and front() below is valid.
    if (text.front() == '+') text.remove_prefix(1);
    // Edit and sample rates are whole numbers ("25/1", "48000/1"): up to 15 digits a double holds
    // them exactly, as from_chars would give them.
    if (!text.empty() && text.size() <= 15 && std::ranges::all_of(text, is_digit)) {
        std::uint64_t whole = 0;
        for (const char c : text) whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
        return static_cast<double>(whole);
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Out of range: from_chars leaves the value unset; an overflow is infinite, an underflow zero.
    if (error == std::errc::result_out_of_range) {
        // The exponent's sign tells the two cases apart: "1e999" gives infinity, "-1e-999" gives
        // negative zero.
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

// Returns the first match in document order at any depth, not just among direct children. The scan
// starts one past the element's own index, so the element never matches itself.
Element find_descendant(const Element& element, std::string_view name) {
    if (!element) return {};
    const ElementTree& tree = element.tree();
    for (std::uint32_t i = element.index() + 1, end = element.end(); i < end; ++i) {
        const Element node = tree.at(i);
        if (node.name() == name) return node;
    }
    return {};
}

// Only the first element of that name counts: when its text is missing or blank, a later one with
// text is not tried.
std::optional<std::string_view> find_text(const Element& element, std::string_view name) {
    return trimmed_text(find_descendant(element, name));
}

std::optional<std::string_view> trimmed_text(const Element& found) {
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
        // Tests before multiplying, so value never wraps. With a max of 4294967295 and value
        // 429496729, the digit 5 gives a limit of 429496729 and passes, while 6 gives 429496728
        // and is refused. max must be at least 9, or max - digit could wrap.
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
    // parse_unsigned drops a plus of its own, so without this line "-+5" would be read as -5.
    if (text.starts_with('+') || text.starts_with('-')) return std::nullopt;
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // The negative range reaches one further than the positive, so 9223372036854775808 is allowed
    // only after a minus.
    const auto magnitude = parse_unsigned(text, negative ? max + 1 : max);
    if (!magnitude) return std::nullopt;
    if (!negative) return static_cast<std::int64_t>(*magnitude);
    // This magnitude does not fit in an int64_t, so it cannot be cast and then negated like the
    // others.
    if (*magnitude == max + 1) return std::numeric_limits<std::int64_t>::min();
    return -static_cast<std::int64_t>(*magnitude);
}

std::optional<std::uint32_t> find_u32(const Element& element, std::string_view name) {
    const auto text = find_text(element, name);
    return text ? parse_u32(*text) : std::nullopt;
}

std::optional<std::uint64_t> find_u64(const Element& element, std::string_view name) {
    const auto text = find_text(element, name);
    return text ? parse_u64(*text) : std::nullopt;
}

// "30000/1001" gives about 29.97 and a plain "25" gives 25. A second slash or a space beside the
// slash makes parse_decimal refuse that part, and a zero denominator gives nullopt instead of
// infinity.
std::optional<double> parse_rational(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return parse_decimal(text);
    const auto numerator = parse_decimal(text.substr(0, slash));
    const auto denominator = parse_decimal(text.substr(slash + 1));
    if (!numerator || !denominator || *denominator == 0.0) return std::nullopt;
    return *numerator / *denominator;
}

// The test matters because first_child() on an empty Element would read through a null tree
// pointer.
Element first_element_child(const Element& node) { return node ? node.first_child() : Element{}; }

}  // namespace ovik
