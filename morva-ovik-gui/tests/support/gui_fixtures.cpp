/*
 * Locates the fixture folders and copies the incomplete clip from the shared samples. The two
 * fixture paths are joined from the source directory fixed at build time and are not checked here,
 * while the samples folder is checked before use.
 */
#include "support/gui_fixtures.hpp"

#include <stdexcept>

#include "test_support/mxf_samples.hpp"

namespace ovik::testing {

std::filesystem::path core_fixtures_folder() {
    return std::filesystem::path(OVIK_SOURCE_DIR) / "morva-ovik-core" / "tests" / "fixtures" / "mxf";
}

std::filesystem::path gui_fixtures_folder() {
    return std::filesystem::path(OVIK_SOURCE_DIR) / "morva-ovik-gui" / "tests" / "fixtures" / "mxf";
}

std::filesystem::path shared_samples_folder() {
    const std::filesystem::path folder = mxf_samples_folder();
    if (!std::filesystem::is_directory(folder)) {
        throw std::runtime_error("MXF samples folder missing: " + folder.string() +
                                 " (set OVIK_MXF_SAMPLES to the folder holding avid-style/)");
    }
    return folder;
}

void copy_incomplete_clip(const std::filesystem::path& folder) {
    // Copying just these two files keeps the clip without its A02 sound.
    copy_fixtures(shared_samples_folder() / "avid-style", folder,
                  {"A001C005_230415_R1AB.V01.A95D2D36.mxf", "A001C005_230415_R1AB.A01.A95D2D37.mxf"});
}

}  // namespace ovik::testing
