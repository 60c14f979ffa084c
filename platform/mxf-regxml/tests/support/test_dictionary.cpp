#include "support/test_dictionary.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <system_error>

#include "assets/embedded_registers.hpp"

namespace mxf_regxml::testing {

const smpte::Dictionary& dictionary() {
    static const smpte::Dictionary built = [] {
        const auto registers = ovik::assets::embedded_smpte_registers();
        auto d = smpte::Dictionary::from_registers(registers.elements, registers.groups, registers.types);
        if (!d) {
            ADD_FAILURE() << "dictionary: " << d.error();
            std::abort();
        }
        if (auto r = d->add_labels(registers.labels); !r) {
            ADD_FAILURE() << "labels: " << r.error();
            std::abort();
        }
        return std::move(*d);
    }();
    return built;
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
