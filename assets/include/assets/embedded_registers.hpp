#pragma once

#include <string_view>

namespace ovik::assets {

// The SMPTE metadata registers that the build embedded in the program, as their XML text.
struct EmbeddedRegisters {
    std::string_view elements;  // ST 335 Elements register
    std::string_view groups;    // ST 395 Groups register
    std::string_view types;     // ST 2003 Types register
    std::string_view labels;    // ST 400 Labels register
};

EmbeddedRegisters embedded_smpte_registers() noexcept;

}  // namespace ovik::assets
