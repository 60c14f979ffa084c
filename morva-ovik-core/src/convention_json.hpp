#pragma once

// The JSON value form of a NameConvention, for code that embeds it in a larger document. The text
// form (NameConvention::to_json / from_json) is built on these.

#include <optional>

#include <nlohmann/json.hpp>

#include "convention.hpp"

namespace ovik {

// {"delimiter":"_","segments":["Project", ...]}, members in that order.
nlohmann::ordered_json convention_to_json_value(const NameConvention& convention);

// Reads the object or the two-element array form from a parsed value. A parsed value cannot show
// a member given twice; from_json checks that on the text.
std::optional<NameConvention> convention_from_json_value(const nlohmann::json& value);

}  // namespace ovik
