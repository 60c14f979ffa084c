#pragma once

// Small file helpers for what tests arrange on disk and read back.

#include <concepts>
#include <filesystem>
#include <ranges>
#include <string>
#include <utility>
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

// One file to copy: its name in the source folder and, when `as` is not empty, the copy's own name.
// A plain name converts, so {"a.mxf", "b.mxf"} lists two files and {{"a.mxf", "c.mxf"}} one renamed.
struct FixtureCopy {
    FixtureCopy(const char* name) : name(name) {}
    FixtureCopy(std::string name, std::string as = {}) : name(std::move(name)), as(std::move(as)) {}
    std::string name;
    std::string as;
};

// Copies the named files of `source` into `folder` (made when missing). Throws, naming the file,
// when one is not there: a test without its fixture fails rather than passing on an empty folder.
void copy_fixtures(const std::filesystem::path& source, const std::filesystem::path& folder,
                   const std::vector<FixtureCopy>& files);

// The same for a list of names the test keeps for its own checks, each copied under its own name.
template <std::ranges::input_range Names>
    requires std::convertible_to<std::ranges::range_reference_t<const Names&>, std::string>
void copy_fixtures(const std::filesystem::path& source, const std::filesystem::path& folder, const Names& names) {
    std::vector<FixtureCopy> files;
    for (const auto& name : names) files.emplace_back(std::string(name));
    copy_fixtures(source, folder, files);
}

}  // namespace ovik::testing
