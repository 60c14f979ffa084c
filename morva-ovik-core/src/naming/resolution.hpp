#pragma once

// The resolution class of a file (high, low or unknown) and the order in which packages are listed.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include <fmt/format.h>

namespace ovik {

enum class Resolution { HiRes, LoRes, UnknownRes };

// "HiRes", "LoRes" or "UnknownRes".
std::string_view resolution_text(Resolution resolution);

// Decides by the first that answers: words in the folder's own name ("hires", "highres", "high",
// "full" / "lores", "lowres", "low", "proxy", any letter case), words in the codec text ("AVC",
// "H264", "H.264" / "VC-3", "DNX"), then the bitrate in whole Mbit/s against the threshold
// (at most the threshold is low). Without any answer the class is unknown.
Resolution classify_resolution(const std::filesystem::path& folder, std::optional<std::string_view> codec,
                               std::optional<std::uint64_t> bitrate, std::uint64_t threshold_mbps);

// True when the first package sorts before the second: by name, byte by byte, then by the
// resolution's text.
bool package_order(std::string_view first_name, Resolution first, std::string_view second_name, Resolution second);

}  // namespace ovik

template <>
struct fmt::formatter<ovik::Resolution> : fmt::formatter<std::string_view> {
    auto format(ovik::Resolution resolution, fmt::format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(ovik::resolution_text(resolution), ctx);
    }
};
