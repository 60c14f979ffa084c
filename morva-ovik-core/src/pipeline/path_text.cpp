/*
 * Turns paths into text for messages, and compares and hashes them as runs of components, working
 * on the bytes alone and never asking the file system. Comparison and hash each split the text
 * themselves, so their rules must change together: paths that compare equal have to hash equal, or
 * a set keyed on both would miss entries. "." and ".." are ordinary components here.
 */
#include "pipeline/path_text.hpp"

#include "text/utf8.hpp"

#include <cstdint>
#include <functional>
#include <vector>

namespace ovik {
namespace {

// Calls `visit` with each non-empty component; a leading separator gives the component "/".
template <class Visit>
void for_each_component(std::string_view text, Visit&& visit) {
    auto is_separator = [](char c) { return c == '/' || c == '\\'; };
    std::size_t i = 0;
    // A leading "\" is also reported as "/", so "\m" and "/m", which compare equal, hash equal
    // too.
    if (!text.empty() && is_separator(text[0])) visit(std::string_view("/"));
    while (i < text.size()) {
        while (i < text.size() && is_separator(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !is_separator(text[i])) ++i;
        if (i > start) visit(text.substr(start, i - start));
    }
}

}  // namespace

std::string display_path(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

std::string display_path_start(std::string_view path_text) {
    constexpr std::size_t shown_bytes = 200;
    if (path_text.size() <= shown_bytes) return lossy_utf8(path_text);
    // Back to the start of the character the cut falls in: a character is at most four bytes, so
    // at most three continuation bytes come before the cut.
    std::size_t cut = shown_bytes;
    // The byte at the cut exists, as the text is longer than 200. With a three-byte character at
    // bytes 199 to 201, byte 200 is a continuation, so the cut moves back to 199.
    for (int back = 0; back < 3 && (static_cast<unsigned char>(path_text[cut]) & 0xC0) == 0x80; ++back) --cut;
    return lossy_utf8(path_text.substr(0, cut)) + "...";
}

std::optional<std::string> path_utf8(const std::filesystem::path& path) {
    if (!is_valid_utf8(path.native())) return std::nullopt;
    return path.native();
}

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
    return same_path_text(a.native(), b.native());
}

bool same_path_text(std::string_view x, std::string_view y) {
    if (x == y) return true;
    // Walk both texts component by component without building anything.
    auto is_separator = [](char c) { return c == '/' || c == '\\'; };
    std::size_t i = 0, j = 0;
    const bool x_rooted = !x.empty() && is_separator(x[0]);
    const bool y_rooted = !y.empty() && is_separator(y[0]);
    // The loop skips separators, so without this test "/m" and "m" would match.
    if (x_rooted != y_rooted) return false;
    for (;;) {
        while (i < x.size() && is_separator(x[i])) ++i;
        while (j < y.size() && is_separator(y[j])) ++j;
        // "m/a/" and "m/a" end together and match; "m" and "m/a" do not.
        if (i == x.size() || j == y.size()) return i == x.size() && j == y.size();
        const std::size_t x_start = i, y_start = j;
        while (i < x.size() && !is_separator(x[i])) ++i;
        while (j < y.size() && !is_separator(y[j])) ++j;
        if (x.substr(x_start, i - x_start) != y.substr(y_start, j - y_start)) return false;
    }
}

std::size_t same_path_hash(std::string_view path) {
    std::size_t hash = 0;
    for_each_component(path, [&](std::string_view c) {
        // Multiplying first makes the order of components count; unsigned overflow just wraps.
        hash = hash * 1099511628211ULL ^ std::hash<std::string_view>{}(c);
    });
    return hash;
}

std::filesystem::path folder_of(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    // An empty path cannot be opened as a folder, while "." can.
    return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace ovik
