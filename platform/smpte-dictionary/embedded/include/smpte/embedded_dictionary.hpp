#pragma once

// The dictionary of the registers the program embeds, built once for the whole process.

#include <expected>
#include <string>

#include "smpte/dictionary.hpp"

namespace smpte {

// The dictionary of the four embedded registers, or the text of the failure that kept it from
// being built (Dictionary::from_all_registers). The first caller builds it while any other caller
// waits; it never changes afterwards, so every later reader shares it without locking.
const std::expected<Dictionary, std::string>& embedded_dictionary();

}  // namespace smpte
