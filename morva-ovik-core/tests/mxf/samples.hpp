#pragma once

// The shared MXF samples (test_support/mxf_samples.hpp says where): tests that need one fail with a
// clear message when it is missing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "test_support/mxf_samples.hpp"

namespace ovik::test {

// The sample's path; records a failure naming the folder when the file is not there.
inline std::optional<std::filesystem::path> mxf_sample(const std::filesystem::path& relative) {
    const std::filesystem::path path = ovik::testing::mxf_samples_folder() / relative;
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
