/*
 * Decides the resolution class of a file from its folder name, codec and bitrate, and orders
 * packages by name and class. classify_resolution asks these sources in turn and stops at the
 * first that answers, so a telling folder name outweighs the codec and the bitrate.
 */
#include "naming/resolution.hpp"

#include <initializer_list>
#include <string>

#include "text/ascii_case.hpp"
#include "text/utf8.hpp"

namespace ovik {
namespace {

// The search is case-sensitive, so the text must already be in the letter case of the words.
bool holds_any(const std::string& text, std::initializer_list<std::string_view> words) {
    for (const std::string_view word : words) {
        if (text.find(word) != std::string::npos) return true;
    }
    return false;
}

// The folder's own name: its last component, ignoring a trailing separator and "." components;
// nothing for a root, "..", "." or an empty path.
std::optional<std::string_view> own_name(const std::filesystem::path& folder) {
    const std::string_view text = folder.native();
    std::optional<std::string_view> last;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view part = text.substr(start, end - start);
        // Each real component overwrites the one before, so /vol/Proxy/./ gives Proxy.
        if (!part.empty() && part != ".") last = part;
        start = end + 1;
    }
    // A path ending in .. names some other folder that its text does not tell.
    if (last && *last == "..") return std::nullopt;
    return last;
}

}  // namespace

std::string_view resolution_text(Resolution resolution) {
    switch (resolution) {
        case Resolution::HiRes: return "HiRes";
        case Resolution::LoRes: return "LoRes";
        case Resolution::UnknownRes: break;
    }
    return "UnknownRes";
}

Resolution classify_resolution(const std::filesystem::path& folder, std::optional<std::string_view> codec,
                               std::optional<std::uint64_t> bitrate, std::uint64_t threshold_mbps) {
    if (const std::optional<std::string_view> name = own_name(folder); name && is_valid_utf8(*name)) {
        // ASCII case mapping finds what full case mapping would (text/ascii_case.hpp).
        const std::string lower = ascii_lower(*name);
        // The high words are tried first, so a folder called Full_Proxy is HiRes.
        if (holds_any(lower, {"hires", "highres", "high", "full"})) return Resolution::HiRes;
        if (holds_any(lower, {"lores", "lowres", "low", "proxy"})) return Resolution::LoRes;
    }
    if (codec) {
        const std::string upper = ascii_upper(*codec);
        if (holds_any(upper, {"AVC", "H264", "H.264"})) return Resolution::HiRes;
        if (holds_any(upper, {"VC-3", "DNX"})) return Resolution::LoRes;
    }
    // A missing bitrate is unknown rather than 0, which would count as low.
    if (!bitrate) return Resolution::UnknownRes;
    // The division drops the fraction: with a threshold of 100, a bitrate of 100,999,999 gives 100
    // and is LoRes, while 101,000,000 is HiRes.
    return *bitrate / 1'000'000 <= threshold_mbps ? Resolution::LoRes : Resolution::HiRes;
}

bool package_order(std::string_view first_name, Resolution first, std::string_view second_name, Resolution second) {
    // std::string_view compares like memcmp: unsigned bytes, a prefix before the longer text.
    if (const int order = first_name.compare(second_name); order != 0) return order < 0;
    // By text, HiRes comes before LoRes and LoRes before UnknownRes, so renaming a text can change
    // the listing order.
    return resolution_text(first) < resolution_text(second);
}

}  // namespace ovik
