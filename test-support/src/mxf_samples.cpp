/*
 * Reads the environment on each call, so a change made during the run takes effect.
 */
#include "test_support/mxf_samples.hpp"

#include <cstdlib>

namespace ovik::testing {

std::filesystem::path mxf_samples_folder() {
    const char* env = std::getenv("OVIK_MXF_SAMPLES");
    return env != nullptr && *env != '\0' ? std::filesystem::path(env) : std::filesystem::path(OVIK_DEFAULT_MXF_SAMPLES);
}

}  // namespace ovik::testing
