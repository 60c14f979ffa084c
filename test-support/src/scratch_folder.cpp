/*
 * Folder creation is left to mkdtemp, which picks an unused name and makes the folder in one step;
 * ScratchFolder adds the removal.
 */
#include "test_support/scratch_folder.hpp"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

namespace ovik::testing {

std::filesystem::path make_scratch_folder(std::string_view prefix, const std::filesystem::path& parent) {
    const std::filesystem::path base = parent.empty() ? std::filesystem::temp_directory_path() : parent;
    // mkdtemp overwrites the six X in place, so the string must be writable and then holds the
    // real path.
    std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed under " + base.string());
    return pattern;
}

ScratchFolder::ScratchFolder(const std::filesystem::path& parent) : path_(make_scratch_folder("ovik-test", parent)) {}

ScratchFolder::~ScratchFolder() {
    // A failed removal is ignored, since an exception leaving a destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace ovik::testing
