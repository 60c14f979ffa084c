#pragma once

#include <filesystem>
#include <string>

#include "smpte/dictionary.hpp"

namespace mxf_regxml::testing {

// The dictionary built once from the embedded registers (the test fails when it cannot be built).
const smpte::Dictionary& dictionary();

// The samples folder: env OVIK_MXF_SAMPLES, else the build's default. Empty when it does not exist,
// with `why` saying which folder was missing.
std::filesystem::path samples_folder(std::string& why);

}  // namespace mxf_regxml::testing
