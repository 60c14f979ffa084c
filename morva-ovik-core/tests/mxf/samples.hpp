#pragma once

// The folder of shared MXF samples: env OVIK_MXF_SAMPLES, else the build's default. Tests that need
// it fail with a clear message when it is missing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace ovik::test {

inline std::filesystem::path mxf_samples_folder() {
    const char* from_env = std::getenv("OVIK_MXF_SAMPLES");
    return (from_env && *from_env) ? std::filesystem::path(from_env) : std::filesystem::path(OVIK_DEFAULT_MXF_SAMPLES);
}

// The sample's path; records a failure naming the folder when the file is not there.
inline std::optional<std::filesystem::path> mxf_sample(const std::filesystem::path& relative) {
    const std::filesystem::path path = mxf_samples_folder() / relative;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        ADD_FAILURE() << "MXF sample " << path << " is missing: set OVIK_MXF_SAMPLES to the folder of MXF samples";
        return std::nullopt;
    }
    return path;
}

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace ovik::test
