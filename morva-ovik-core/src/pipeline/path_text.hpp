#pragma once

// Paths as text, and paths compared the way a run compares them.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "text/utf8.hpp"

namespace ovik {

// A path as text for messages: invalid parts replaced by U+FFFD.
std::string display_path(const std::filesystem::path& path);

// The start of a path's text for messages about a path longer than the system allows, which would
// bury the message: its first 200 bytes, shown as display_path shows them, then "...". The cut never
// splits a character. A path no longer than that is shown whole, without the dots.
std::string display_path_start(std::string_view path_text);

// A path as UTF-8 text, or nothing when it is not valid Unicode.
std::optional<std::string> path_utf8(const std::filesystem::path& path);

// Paths compared component by component, each component by its exact bytes, with "/" and "\" both
// separating components; repeated and trailing separators do not count. So "C:\m\a.mxf" and
// "C:/m/a.mxf" are the same path, "A.mxf" and "a.mxf" are not.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);
// The same for paths held as their text.
bool same_path_text(std::string_view a, std::string_view b);

// The folder that holds `file`: its parent, or "." for a bare name.
std::filesystem::path folder_of(const std::filesystem::path& file);

// A hash consistent with same_path.
std::size_t same_path_hash(std::string_view path);
struct SamePathHash {
    std::size_t operator()(const std::filesystem::path& path) const { return same_path_hash(path.native()); }
};
struct SamePathEqual {
    bool operator()(const std::filesystem::path& a, const std::filesystem::path& b) const { return same_path(a, b); }
};

}  // namespace ovik
