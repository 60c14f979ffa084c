#pragma once

// Files for the dialog tests: the controller's own ffmpeg fixtures (package names with "/", names
// the underscore layout reads, names without a delimiter, a clip with picture and two sound
// tracks) and the shared Avid-style samples, whose first clip misses one of its sound files.

#include <filesystem>
#include <string>
#include <vector>

namespace ovik::testing {

// Copies the named files of `source` into `folder` (made when missing); a pair renames the copy.
struct FixtureCopy {
    std::string name;
    std::string as;  // empty: the same name
};
void copy_files(const std::filesystem::path& source, const std::filesystem::path& folder,
                const std::vector<FixtureCopy>& files);

// The shared samples folder (OVIK_MXF_SAMPLES, else the build's default). Throws with a clear
// message when it is missing, so the test fails instead of skipping.
std::filesystem::path shared_samples_folder();

// Copies the shared Avid-style clip A001C005_230415_R1AB (V01 and A01; its A02 is missing).
void copy_incomplete_clip(const std::filesystem::path& folder);

}  // namespace ovik::testing
