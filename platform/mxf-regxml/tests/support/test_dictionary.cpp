#include "support/test_dictionary.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <system_error>

#include "smpte/embedded_dictionary.hpp"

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
    const char* env = std::getenv("OVIK_MXF_SAMPLES");
    std::filesystem::path folder = env && *env ? env : OVIK_DEFAULT_MXF_SAMPLES;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        why = "MXF samples folder not found: " + folder.string() +
              " (set OVIK_MXF_SAMPLES to the folder holding the samples and regxml/)";
        return {};
    }
    return folder;
}

}  // namespace mxf_regxml::testing
