/*
 * Turns a plain licence listing into pairs of name and labelled licence, reading it line by line.
 * A pair may stand on one line, as "name | licence" or "name - licence", or on two, the name
 * first. The only thing carried from one line to the next is a pending name, and the order of the
 * tests in the loop decides which layout a line is read as.
 */
#include "about_page/license_text.hpp"

#include <optional>
#include <utility>

#include "ascii_text/ascii_case.hpp"
#include "unicode_text/utf8.hpp"

namespace sorvel {
namespace {

using unicode_text::trim_unicode;

struct Split {
    std::string_view name;
    std::string_view license;
};

// Both parts are views into the line, so they must be copied before the listing goes away. `at`
// has to come from a successful find; then `at + separator_size` is at most the line's length and
// substr cannot throw.
Split split_at(std::string_view line, std::size_t at, std::size_t separator_size) {
    return {trim_unicode(line.substr(0, at)), trim_unicode(line.substr(at + separator_size))};
}

}  // namespace

// The first two phrases count anywhere in the line, the last two only at its start.
bool is_license_header_line(std::string_view trimmed) {
    const std::string lower = ascii_text::ascii_lower(trimmed);
    return lower.contains("third-party") || lower.contains("third party") || lower.starts_with("generated") ||
           lower.starts_with("this software");
}

// "MIT" becomes "License: MIT", while "license: MIT" keeps its own spelling and gets no second
// label.
std::string format_license_label(std::string_view text) {
    const std::string_view label = trim_unicode(text);
    if (ascii_text::ascii_lower(label).starts_with("license:")) return std::string(label);
    return "License: " + std::string(label);
}

std::vector<LicenseEntry> parse_license_text(std::string_view text) {
    std::vector<LicenseEntry> entries;
    std::optional<std::string> pending;  // a name line waiting for its licence line

    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line needs its own case: npos + 1 wraps to 0, so substr would return the same
        // text and the loop would never end.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);

        const std::string_view t = trim_unicode(line);
        // Skipped lines leave a pending name waiting.
        if (t.empty() || t.starts_with('#') || is_license_header_line(t)) continue;

        // The bar is tested before the dash, so "a - b | MIT" gives the name "a - b".
        if (const std::size_t bar = t.find('|'); bar != std::string_view::npos) {
            const Split s = split_at(t, bar, 1);
            if (!s.name.empty() && !s.license.empty()) {
                entries.push_back({std::string(s.name), format_license_label(s.license)});
            }
            pending.reset();  // a name line directly before a separator line has no licence
            continue;
        }
        // The spaces are part of the separator, so a hyphenated name such as "foo-bar" stays
        // whole.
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
        // The line after a name is its licence, whatever it says: "zlib" then "Zlib" gives "zlib"
        // with "License: Zlib".
        if (pending) {
            entries.push_back({*std::exchange(pending, std::nullopt), format_license_label(t)});
            continue;
        }
        pending = std::string(t);
    }
    // A name on the last line is still listed, though no licence followed it.
    if (pending) entries.push_back({*pending, "License: Unknown"});
    return entries;
}

}  // namespace sorvel
