#include "smpte/embedded_dictionary.hpp"

#include "assets/embedded_registers.hpp"

namespace smpte {

const std::expected<Dictionary, std::string>& embedded_dictionary() {
    // A function-local static is built exactly once; concurrent first callers wait for it.
    static const std::expected<Dictionary, std::string> built = [] {
        const ovik::assets::EmbeddedRegisters registers = ovik::assets::embedded_smpte_registers();
        return Dictionary::from_all_registers(registers.elements, registers.groups, registers.types, registers.labels);
    }();
    return built;
}

}  // namespace smpte
