#include "about_page/license_text.hpp"

#include <array>
#include <optional>
#include <utility>

#include "ascii_text/ascii_case.hpp"

namespace sorvel {
namespace {

// The length of the Unicode white-space character at the start of `text`, or 0.
std::size_t white_space_at(std::string_view text) {
    if (text.empty()) return 0;
    const auto b0 = static_cast<unsigned char>(text[0]);
    if ((b0 >= 0x09 && b0 <= 0x0d) || b0 == 0x20) return 1;
    // Multi-byte white space: U+0085, U+00A0, U+1680, U+2000-200A, U+2028, U+2029, U+202F, U+205F, U+3000.
    static constexpr std::array<std::string_view, 19> wide = {
        "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
        "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",
        "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
    for (std::string_view w : wide) {
        if (text.starts_with(w)) return w.size();
    }
    return 0;
}

std::size_t white_space_before(std::string_view text) {
    for (std::size_t size : {1U, 2U, 3U}) {
        if (text.size() >= size && white_space_at(text.substr(text.size() - size)) == size) return size;
    }
    return 0;
}

struct Split {
    std::string_view name;
    std::string_view license;
};

Split split_at(std::string_view line, std::size_t at, std::size_t separator_size) {
    return {trim_white_space(line.substr(0, at)), trim_white_space(line.substr(at + separator_size))};
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    while (const std::size_t n = white_space_at(text)) text.remove_prefix(n);
    while (const std::size_t n = white_space_before(text)) text.remove_suffix(n);
    return text;
}

bool is_license_header_line(std::string_view trimmed) {
    const std::string lower = ascii_text::ascii_lower(trimmed);
    return lower.contains("third-party") || lower.contains("third party") || lower.starts_with("generated") ||
           lower.starts_with("this software");
}

std::string format_license_label(std::string_view text) {
    const std::string_view label = trim_white_space(text);
    if (ascii_text::ascii_lower(label).starts_with("license:")) return std::string(label);
    return "License: " + std::string(label);
}

std::vector<LicenseEntry> parse_license_text(std::string_view text) {
    std::vector<LicenseEntry> entries;
    std::optional<std::string> pending;  // a name line waiting for its licence line

    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);

        const std::string_view t = trim_white_space(line);
        // Skipped lines leave a pending name waiting.
        if (t.empty() || t.starts_with('#') || is_license_header_line(t)) continue;

        if (const std::size_t bar = t.find('|'); bar != std::string_view::npos) {
            const Split s = split_at(t, bar, 1);
            if (!s.name.empty() && !s.license.empty()) {
                entries.push_back({std::string(s.name), format_license_label(s.license)});
            }
            pending.reset();  // a name line directly before a separator line has no licence
            continue;
        }
        if (const std::size_t dash = t.find(" - "); dash != std::string_view::npos) {
            const Split s = split_at(t, dash, 3);
            if (!s.name.empty() && !s.license.empty()) {
                entries.push_back({std::string(s.name), format_license_label(s.license)});
                pending.reset();
                continue;
            }
            // One side empty: read on as a plain line.
        }
        if (t.starts_with("License:")) {
            if (pending) entries.push_back({*std::exchange(pending, std::nullopt), std::string(t)});
            continue;  // a licence with no name before it names nothing
        }
        if (pending) {
            entries.push_back({*std::exchange(pending, std::nullopt), format_license_label(t)});
            continue;
        }
        pending = std::string(t);
    }
    if (pending) entries.push_back({*pending, "License: Unknown"});
    return entries;
}

}  // namespace sorvel
