#pragma once

// The process-wide SMPTE metadata dictionary, built once from the registers embedded in the program.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "smpte/dictionary.hpp"

namespace ovik {

// The dictionary cell: the dictionary, or the text of the failure that kept it from being built.
// The first caller builds it while any other caller waits; it never changes afterwards, so every
// later reader shares it without locking.
class SmpteDictionary {
public:
    using Cell = std::expected<smpte::Dictionary, std::string>;

    static const Cell& get();

    // Builds a dictionary from the four register texts: "loading SMPTE registers: {}" when the
    // elements, groups and types fail, "loading SMPTE labels: {}" when the labels do.
    static Cell build(std::string_view elements, std::string_view groups, std::string_view types,
                      std::string_view labels);
};

// The Labels register's symbol for a label written as "urn:smpte:ul:..."; absent when the text is
// no such label, the register has no entry for it, or the dictionary could not be built.
std::optional<std::string> label_symbol(std::string_view label);

}  // namespace ovik
