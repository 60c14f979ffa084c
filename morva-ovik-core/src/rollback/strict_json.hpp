#pragma once

// A JSON reader stricter than the library's default: a byte-order mark, a key given twice in one
// object and any text after the value are errors, and every error names its line and column.

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ovik {

std::expected<nlohmann::json, std::string> parse_strict_json(std::string_view text);

}  // namespace ovik
