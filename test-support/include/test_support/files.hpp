#pragma once

// Small file helpers for what tests arrange on disk and read back.

#include <filesystem>
#include <string>
#include <vector>

namespace ovik::testing {

// Writes the bytes as the whole file, replacing what it held.
void write_file(const std::filesystem::path& path, const std::string& content);
// The whole file, or "<missing>" when it cannot be read.
std::string read_file(const std::filesystem::path& path);
// True when something has that name, a dangling link included.
bool exists_no_follow(const std::filesystem::path& path);
// The names of everything directly in the folder, sorted.
std::vector<std::string> names_in(const std::filesystem::path& folder);

}  // namespace ovik::testing
