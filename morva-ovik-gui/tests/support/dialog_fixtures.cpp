/*
 * Copies named sample files into a test's folder and stops with the missing path when a sample or
 * the samples folder is absent.
 */
#include "support/dialog_fixtures.hpp"

#include <cstdlib>
#include <stdexcept>

namespace ovik::testing {

void copy_files(const std::filesystem::path& source, const std::filesystem::path& folder,
                const std::vector<FixtureCopy>& files) {
    std::filesystem::create_directories(folder);
    for (const auto& file : files) {
        const auto from = source / file.name;
        if (!std::filesystem::is_regular_file(from)) throw std::runtime_error("MXF fixture missing: " + from.string());
        // An empty `as` keeps the source name. copy_file throws if the target already exists, so
        // two entries may not end in the same name.
        std::filesystem::copy_file(from, folder / (file.as.empty() ? file.name : file.as));
    }
}

std::filesystem::path shared_samples_folder() {
    const char* env = std::getenv("OVIK_MXF_SAMPLES");
    // A variable set to an empty text counts as unset, so the build's default folder is used.
    std::filesystem::path folder = env != nullptr && *env != '\0' ? env : OVIK_DEFAULT_MXF_SAMPLES;
    if (!std::filesystem::is_directory(folder)) {
        throw std::runtime_error("MXF samples folder missing: " + folder.string() +
                                 " (set OVIK_MXF_SAMPLES to the folder holding avid-style/)");
    }
    return folder;
}

void copy_incomplete_clip(const std::filesystem::path& folder) {
    copy_files(shared_samples_folder() / "avid-style", folder,
               {{"A001C005_230415_R1AB.V01.A95D2D36.mxf", ""}, {"A001C005_230415_R1AB.A01.A95D2D37.mxf", ""}});
}

}  // namespace ovik::testing
