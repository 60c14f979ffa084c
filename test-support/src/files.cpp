/*
 * Plain disk helpers without shared state. Reading turns failure into a marker text, while listing
 * and copying throw, so a missing folder or fixture stops the test.
 */
#include "test_support/files.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ovik::testing {

void write_file(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool exists_no_follow(const std::filesystem::path& path) {
    struct stat info {};
    // lstat looks at the link itself and not at its target, which is why a dangling link counts.
    return ::lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order, so sorting makes comparisons repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

void copy_fixtures(const std::filesystem::path& source, const std::filesystem::path& folder,
                   const std::vector<FixtureCopy>& files) {
    std::filesystem::create_directories(folder);
    for (const auto& file : files) {
        const auto from = source / file.name;
        if (!std::filesystem::is_regular_file(from)) throw std::runtime_error("fixture missing: " + from.string());
        // Without options copy_file throws when the target exists, so two entries with the same
        // final name fail.
        std::filesystem::copy_file(from, folder / (file.as.empty() ? file.name : file.as));
    }
}

}  // namespace ovik::testing
