/*
 * Gives a test a fresh directory that is removed with its contents when the object goes, plus
 * small helpers to write, read and probe files.
 */
#include "scratch_folder.hpp"

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ovik::testing {

ScratchFolder::ScratchFolder(const std::filesystem::path& parent) {
    const std::filesystem::path base = parent.empty() ? std::filesystem::temp_directory_path() : parent;
    // mkdtemp overwrites the six X characters in place, so this must be a writable buffer and
    // afterwards holds the real name.
    std::string pattern = (base / "ovik-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed under " + base.string());
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    // Taking the error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Tells a file that cannot be opened from an empty one, which reads as "".
    if (!in) return "<missing>";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool exists_no_follow(const std::filesystem::path& path) {
    struct stat info {};
    // lstat looks at the link itself, so a dangling link still counts as existing.
    return ::lstat(path.c_str(), &info) == 0;
}

MxfFile file_at(const std::filesystem::path& path) {
    MxfFile file;
    file.path = path;
    file.file_name = path.filename().string();
    return file;
}

}  // namespace ovik::testing
