/*
 * Gives the tests one shared dictionary and the folder of sample files. A dictionary that cannot
 * be built ends the test process, while a missing folder only yields an empty path and a reason
 * the caller can report.
 */
#include "support/test_dictionary.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <system_error>

#include "smpte/embedded_dictionary.hpp"
#include "test_support/mxf_samples.hpp"

namespace mxf_regxml::testing {

const smpte::Dictionary& dictionary() {
    const auto& built = smpte::embedded_dictionary();
    if (!built) {
        ADD_FAILURE() << built.error();
        std::abort();
    }
    return *built;
}

std::filesystem::path samples_folder(std::string& why) {
    const std::filesystem::path folder = ovik::testing::mxf_samples_folder();
    std::error_code ec;
    // With `ec` passed, a folder that cannot be examined counts as missing instead of throwing.
    if (!std::filesystem::is_directory(folder, ec)) {
        why = "MXF samples folder not found: " + folder.string() +
              " (set OVIK_MXF_SAMPLES to the folder holding the samples and regxml/)";
        return {};
    }
    return folder;
}

}  // namespace mxf_regxml::testing
