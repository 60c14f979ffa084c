#pragma once

// Display texts for the universal labels of the operational pattern and the picture coding.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "mxf/records.hpp"

namespace ovik {

// Finds the dictionary symbol of a label text; label_symbol by default.
using SymbolLookup = std::function<std::optional<std::string>(std::string_view label)>;

// "OP-Atom", "OP1a", ... for an OperationalPattern label; the dictionary symbol or "Unknown" for
// other patterns; the empty text when the file names none.
std::string operational_pattern_text(std::optional<std::string_view> label);
std::string operational_pattern_text(std::optional<std::string_view> label, const SymbolLookup& lookup);

// The codec family of a picture coding label ("DNxHD", "ProRes", "AVC", ...): from the label's
// groups, else from words in its dictionary symbol, else the symbol or the label itself.
std::string codec_family(std::string_view coding);
std::string codec_family(std::string_view coding, const SymbolLookup& lookup);

// Adds the profile or class to a codec family: "AVC-Intra 100", "ProRes 422 HQ", "DNxHR HQ",
// "DNxHD 145x".
std::string refine_codec(std::string_view family, std::string_view coding, const std::optional<PictureFacts>& picture,
                         std::optional<std::uint64_t> bitrate);

}  // namespace ovik
