/*
 * Forwards to the smpte library for building and sharing the dictionary, and looks up label
 * symbols in the shared one, turning each failure on the way into an absent result.
 */
#include "mxf/smpte_dictionary.hpp"

#include "smpte/embedded_dictionary.hpp"

namespace ovik {

SmpteDictionary::Cell SmpteDictionary::build(std::string_view elements, std::string_view groups,
                                             std::string_view types, std::string_view labels) {
    return smpte::Dictionary::from_all_registers(elements, groups, types, labels);
}

const SmpteDictionary::Cell& SmpteDictionary::get() { return smpte::embedded_dictionary(); }

std::optional<std::string> label_symbol(std::string_view label) {
    const std::optional<smpte::UL> id = smpte::UL::from_urn(label);
    // Text that does not parse as a label returns here, before the dictionary is asked for.
    if (!id) return std::nullopt;
    const SmpteDictionary::Cell& cell = SmpteDictionary::get();
    if (!cell) return std::nullopt;
    const std::optional<std::string_view> symbol = cell->label_symbol(*id);
    if (!symbol) return std::nullopt;
    return std::string(*symbol);
}

}  // namespace ovik
