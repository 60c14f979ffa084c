#pragma once

// Where the shared MXF samples are: they are not ours, so they stay outside the repository.

#include <filesystem>

namespace ovik::testing {

// OVIK_MXF_SAMPLES when it is set and not empty, else the folder the build was configured with.
// Whether the folder exists is for the caller to judge: a test fails there, naming it.
std::filesystem::path mxf_samples_folder();

}  // namespace ovik::testing
