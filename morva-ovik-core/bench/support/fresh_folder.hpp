#pragma once

// A new empty folder under the system's temporary folder, for a benchmark that removes it itself
// (outside the timed part). A benchmark without its folder measures nothing: it stops there.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace ovik::bench {

inline std::filesystem::path fresh_folder(const char* name) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
}

}  // namespace ovik::bench
