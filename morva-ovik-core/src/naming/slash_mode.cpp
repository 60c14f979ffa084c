/*
 * Reduces a package name with slashes to one text, by joining its trimmed pieces or picking the
 * first or last.
 */
#include <string>
#include <vector>

#include "naming/namer.hpp"
#include "text/utf8.hpp"

namespace ovik {

std::string apply_slash_mode(const Namer& namer, std::string_view name) {
    // A name without a slash is returned untouched, not even trimmed.
    if (name.find('/') == std::string_view::npos) return std::string(name);
    std::vector<std::string_view> pieces;
    for (const std::string_view piece : split_at(name, "/")) {
        const std::string_view trimmed = trim_unicode(piece);
        if (!trimmed.empty()) pieces.push_back(trimmed);
    }
    // A name of only slashes and blanks is kept as it is, so the result is not empty.
    if (pieces.empty()) return std::string(name);
    if (namer.mode() == NamingMode::Variables) return std::string(pieces.back());
    switch (namer.slash_mode()) {
        case SlashMode::Left: return std::string(pieces.front());
        case SlashMode::Right: return std::string(pieces.back());
        case SlashMode::Combine: break;
    }
    // With the separator "-", "A / B" becomes "A-B".
    std::string joined(pieces.front());
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        joined += namer.config().slash_separator;
        joined += pieces[i];
    }
    return joined;
}

}  // namespace ovik
