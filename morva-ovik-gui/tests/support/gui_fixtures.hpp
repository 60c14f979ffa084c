#pragma once

// Where the controller tests find their MXF files: the core's ffmpeg fixtures, the controller's own
// (package names with "/", names the underscore layout reads, names without a delimiter, a clip
// with picture and two sound tracks; tests/fixtures/mxf, written by make-fixtures.sh there) and the
// shared Avid-style samples, whose first clip misses one of its sound files. Copy them with
// copy_fixtures (test_support/files.hpp).

#include <filesystem>

#include "test_support/files.hpp"

namespace ovik::testing {

// The core's ffmpeg fixtures in the source tree.
std::filesystem::path core_fixtures_folder();
// The controller's own fixtures in the source tree.
std::filesystem::path gui_fixtures_folder();

// The shared samples folder (OVIK_MXF_SAMPLES, else the build's default). Throws with a clear
// message when it is missing, so the test fails instead of skipping.
std::filesystem::path shared_samples_folder();

// Copies the shared Avid-style clip A001C005_230415_R1AB (V01 and A01; its A02 is missing).
void copy_incomplete_clip(const std::filesystem::path& folder);

}  // namespace ovik::testing
