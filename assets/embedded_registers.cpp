/*
 * Exposes four byte ranges, defined elsewhere under C names, as string views. Each range is
 * bounded by a begin and an end symbol, so a view's length is the distance between the two and no
 * bytes are copied.
 */
#include "assets/embedded_registers.hpp"

extern "C" {
extern const char ovik_register_elements_begin[];
extern const char ovik_register_elements_end[];
extern const char ovik_register_groups_begin[];
extern const char ovik_register_groups_end[];
extern const char ovik_register_types_begin[];
extern const char ovik_register_types_end[];
extern const char ovik_register_labels_begin[];
extern const char ovik_register_labels_end[];
}

namespace ovik::assets {
namespace {
std::string_view blob(const char* begin, const char* end) noexcept {
    return {begin, static_cast<std::size_t>(end - begin)};
}
}  // namespace

EmbeddedRegisters embedded_smpte_registers() noexcept {
    // Initialised by position: the order must follow the fields of EmbeddedRegisters, since a
    // swapped pair would still compile.
    return {
        blob(ovik_register_elements_begin, ovik_register_elements_end),
        blob(ovik_register_groups_begin, ovik_register_groups_end),
        blob(ovik_register_types_begin, ovik_register_types_end),
        blob(ovik_register_labels_begin, ovik_register_labels_end),
    };
}

}  // namespace ovik::assets
