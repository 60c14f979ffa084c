#include "mxf/smpte_dictionary.hpp"

#include <fmt/format.h>

#include "assets/embedded_registers.hpp"

namespace ovik {

SmpteDictionary::Cell SmpteDictionary::build(std::string_view elements, std::string_view groups,
                                             std::string_view types, std::string_view labels) {
    auto dictionary = smpte::Dictionary::from_registers(elements, groups, types);
    if (!dictionary) return std::unexpected(fmt::format("loading SMPTE registers: {}", dictionary.error()));
    if (auto added = dictionary->add_labels(labels); !added) {
        return std::unexpected(fmt::format("loading SMPTE labels: {}", added.error()));
    }
    return std::move(*dictionary);
}

const SmpteDictionary::Cell& SmpteDictionary::get() {
    // A function-local static is built exactly once; concurrent first callers wait for it.
    static const Cell cell = [] {
        const assets::EmbeddedRegisters registers = assets::embedded_smpte_registers();
        return build(registers.elements, registers.groups, registers.types, registers.labels);
    }();
    return cell;
}

std::optional<std::string> label_symbol(std::string_view label) {
    const std::optional<smpte::UL> id = smpte::UL::from_urn(label);
    if (!id) return std::nullopt;
    const SmpteDictionary::Cell& cell = SmpteDictionary::get();
    if (!cell) return std::nullopt;
    const std::optional<std::string_view> symbol = cell->label_symbol(*id);
    if (!symbol) return std::nullopt;
    return std::string(*symbol);
}

}  // namespace ovik
