/*
 * Turns the universal labels of an MXF file into display texts for its operational pattern and
 * codec. A label is cut into dot-separated groups, and known group values decide first; the
 * dictionary symbol is the fallback. The codec takes two steps: codec_family names the family,
 * then refine_codec uses that name to choose how the label's last group, the picture facts or the
 * bitrate give a profile. Groups are compared as text with lower-case hex digits, and no state is
 * kept between calls.
 */
#include "mxf/codec.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "mxf/smpte_dictionary.hpp"
#include "text/ascii_case.hpp"

namespace ovik {
namespace {

constexpr std::string_view ul_prefix = "urn:smpte:ul:";

std::string_view without_prefix(std::string_view label) {
    return label.starts_with(ul_prefix) ? label.substr(ul_prefix.size()) : label;
}

// The dot-separated groups of a label's text: how many there are, and the first four (the only
// ones read), without a vector for every file's labels.
struct Groups {
    // Views into the split text, which must outlive them. A slot the text did not reach stays
    // empty, and an index must be below 4 whatever the count says.
    std::array<std::string_view, 4> first{};
    std::size_t count = 0;

    std::size_t size() const { return count; }
    std::string_view operator[](std::size_t i) const { return first[i]; }
};

// Gives at least one group: an empty text counts as one empty group, and "a..b" as three with an
// empty middle.
Groups split_groups(std::string_view text) {
    Groups groups;
    while (true) {
        const std::size_t dot = text.find('.');
        // On the last group dot is npos, and substr then takes the whole rest.
        if (groups.count < groups.first.size()) groups.first[groups.count] = text.substr(0, dot);
        ++groups.count;
        if (dot == std::string_view::npos) return groups;
        text.remove_prefix(dot + 1);
    }
}

// The picture coding families that the label's fourth group names, for third group "04010202".
std::optional<std::string> family_from_coding_group(std::string_view d) {
    if (d.size() < 4) return std::nullopt;
    if (d.starts_with("71")) {
        const std::string_view pair = d.substr(2, 2);
        // Pairs of equal length compare in hex order as long as the letters are lower case: "0a"
        // lies inside the range, "1a" beyond it and is found in the list below. A pair in neither,
        // such as "17", gives plain "DNx".
        if (pair >= "01" && pair <= "13") return "DNxHD";
        static constexpr std::array<std::string_view, 9> dnxhr = {"16", "18", "19", "1a", "24", "25", "26", "27", "28"};
        if (std::ranges::find(dnxhr, pair) != dnxhr.end()) return "DNxHR";
        return "DNx";
    }
    // No prefix here begins another, so the order is free; an overlapping entry would have to
    // stand before the shorter one. The array size must match the entries, since a spare empty
    // prefix would match every label.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> prefixes = {{
        {"013", "AVC"},         {"014", "HEVC"},     {"0110", "MPEG-1"},  {"010", "MPEG-2"},
        {"0120", "MPEG-4"},     {"02", "DV"},        {"0301", "JPEG 2000"}, {"0302", "TIFF/EP"},
        {"0303", "VC-2"},       {"0304", "ACES"},    {"0305", "VC-5"},    {"0306", "ProRes"},
        {"0307", "DNx Uncompressed"}, {"0308", "JPEG XS"}, {"0309", "FFV1"}, {"72", "VC-1"},
    }};
    for (const auto& [begin, text] : prefixes) {
        if (d.starts_with(begin)) return std::string(text);
    }
    // No match is not final: codec_family goes on to the dictionary symbol.
    return std::nullopt;
}

// Labels registered by an organisation (third group "0e04...") that the Labels register does not
// list: Avid writes this one for DNxHD in its OP-Atom media.
std::optional<std::string> family_from_private_label(std::string_view third, std::string_view fourth) {
    if (third == "0e040201" && fourth == "02040100") return "DNxHD";
    return std::nullopt;
}

std::optional<std::string> family_from_symbol(std::string_view symbol) {
    const std::string upper = ascii_upper(symbol);
    // The first needle found wins, so "DNXHR" and "DNXHD" must stand before "DNX", which both
    // contain. Needles are upper case to match the converted symbol, and an empty spare entry
    // would match everything.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 15> needles = {{
        {"DNXHR", "DNxHR"},     {"DNXHD", "DNxHD"},   {"VC-3", "DNx"},          {"DNX", "DNx"},
        {"AVC", "AVC"},         {"H.264", "AVC"},     {"HEVC", "HEVC"},         {"H.265", "HEVC"},
        {"PRORES", "ProRes"},   {"MPEG-2", "MPEG-2"}, {"MPEG-4", "MPEG-4"},     {"JPEG 2000", "JPEG 2000"},
        {"VC-2", "VC-2"},       {"VC-1", "VC-1"},     {"UNCOMPRESSED", "Uncompressed"},
    }};
    for (const auto& [needle, text] : needles) {
        if (upper.find(needle) != std::string::npos) return std::string(text);
    }
    return std::nullopt;
}

std::string_view last_group(std::string_view coding) {
    const std::size_t dot = coding.rfind('.');
    // Without a dot the whole text is returned, with its prefix if it has one.
    return dot == std::string_view::npos ? coding : coding.substr(dot + 1);
}

// The AVC-Intra class: named by the label ("0132XX": 21 is class 50, 31 class 100, 32 class 200),
// else guessed from the picture width.
std::string avc_intra_class(std::string_view l, const std::optional<PictureFacts>& picture) {
    if (l.size() >= 6) {
        // The class digits follow "0132": "01322100" gives "21", so class 50. An unlisted pair
        // falls through to the width.
        const std::string_view named = l.substr(4, 2);
        if (named == "21") return "50";
        if (named == "31") return "100";
        if (named == "32") return "200";
    }
    if (!picture || !picture->width) return "100";
    const std::uint32_t width = *picture->width;
    if (width >= 3840) return "200";
    // A width of 1440 gives class 50 and 1920 gives 100. Zero is kept out of the narrow class and
    // ends as 100, like a missing width.
    if (width >= 1 && width <= 1440) return "50";
    return "100";
}

std::string prores_profile(std::string_view l) {
    if (l.size() < 6) return "ProRes";
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> profiles = {{
        {"01", "ProRes 422 Proxy"}, {"02", "ProRes 422 LT"}, {"03", "ProRes 422"},
        {"04", "ProRes 422 HQ"},    {"05", "ProRes 4444"},   {"06", "ProRes 4444 XQ"},
    }};
    // The profile is the third pair: "03060300" gives "03", ProRes 422. An unlisted pair keeps the
    // bare family name.
    const std::string_view pair = l.substr(4, 2);
    for (const auto& [code, text] : profiles) {
        if (pair == code) return std::string(text);
    }
    return "ProRes";
}

std::string dnxhr_profile(std::string_view l) {
    if (l.size() < 4) return "DNxHR";
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> profiles = {{
        {"24", "DNxHR 444"}, {"25", "DNxHR HQX"}, {"26", "DNxHR HQ"}, {"27", "DNxHR SQ"}, {"28", "DNxHR LB"},
    }};
    // The profile is the second pair: "71250000" gives "25", DNxHR HQX. The pairs 16, 18, 19 and
    // 1a count as DNxHR in family_from_coding_group but have no profile here, so they stay
    // "DNxHR".
    const std::string_view pair = l.substr(2, 2);
    for (const auto& [code, text] : profiles) {
        if (pair == code) return std::string(text);
    }
    return "DNxHR";
}

// The DNxHD class from the bitrate normalised to 1920x1080 at 29.97 frames per second.
std::string dnxhd_class(const std::optional<PictureFacts>& picture, std::uint64_t bitrate) {
    const double mbit = static_cast<double>(bitrate) / 1'000'000.0;
    // A missing or non-positive rate falls back to the reference rate, and a missing or zero size
    // to the reference size, which makes that factor 1 and avoids a division by zero.
    double rate = 29.97;
    if (picture && picture->sample_rate && *picture->sample_rate > 0.0) rate = *picture->sample_rate;
    double pixels = 2'073'600.0;
    if (picture && picture->width && picture->height && *picture->width != 0 && *picture->height != 0) {
        pixels = static_cast<double>(*picture->width) * static_cast<double>(*picture->height);
    }
    // 120 Mbit/s in 1920x1080 at 25 frames per second gives 120 * 29.97 / 25, about 143.9, which
    // falls in the 145 band.
    const double n = mbit * (29.97 / rate) * (2'073'600.0 / pixels);
    // An unknown depth counts as below 10 bits and gets no "x".
    const bool ten_bit = picture && picture->depth && *picture->depth >= 10;
    const char* suffix = ten_bit ? "x" : "";
    // The bands leave gaps, such as 65 to 100; a value in a gap gives plain "DNxHD" instead of the
    // nearest class.
    if (n >= 28 && n < 65) return fmt::format("DNxHD {}{}", "36", suffix);
    if (n >= 100 && n < 165) return fmt::format("DNxHD {}{}", "145", suffix);
    if (n >= 165 && n < 290) return fmt::format("DNxHD {}{}", "220", suffix);
    if (n >= 380 && n < 500) return "DNxHD 444";
    return "DNxHD";
}

}  // namespace

std::string operational_pattern_text(std::optional<std::string_view> label) {
    return operational_pattern_text(label, label_symbol);
}

std::string operational_pattern_text(std::optional<std::string_view> label, const SymbolLookup& lookup) {
    if (!label) return "";
    // A label without the prefix is not split and goes straight to the lookup.
    if (label->starts_with(ul_prefix)) {
        const Groups groups = split_groups(label->substr(ul_prefix.size()));
        // Both sizes are checked because the two pairs below are cut from the fourth group.
        if (groups.size() >= 4 && groups[3].size() >= 4) {
            const std::string_view a = groups[3].substr(0, 2);
            const std::string_view b = groups[3].substr(2, 2);
            if (a == "10") return "OP-Atom";
            // "0101..." gives OP1a, and "0104..." the general "OP1". A first pair other than "10"
            // or "01" is left to the lookup.
            if (a == "01") {
                if (b == "01") return "OP1a";
                if (b == "02") return "OP1b";
                if (b == "03") return "OP1c";
                return "OP1";
            }
        }
    }
    if (auto symbol = lookup(*label)) return std::move(*symbol);
    return "Unknown";
}

std::string codec_family(std::string_view coding) { return codec_family(coding, label_symbol); }

std::string codec_family(std::string_view coding, const SymbolLookup& lookup) {
    const std::optional<std::string> symbol = lookup(coding);
    const Groups groups = split_groups(without_prefix(coding));
    if (groups.size() >= 3 && groups[2].size() == 8) {
        // A missing fourth group becomes an empty view, which the helpers below turn down.
        const std::string_view d = groups.size() >= 4 ? groups[3] : std::string_view{};
        // The third group settles this one, whatever the fourth holds.
        if (groups[2] == "04010201") return "Uncompressed";
        if (groups[2] == "04010202") {
            if (auto family = family_from_coding_group(d)) return std::move(*family);
        }
        if (auto family = family_from_private_label(groups[2], d)) return std::move(*family);
    }
    // A missing symbol is searched as an empty text, which holds none of the needles.
    if (auto family = family_from_symbol(symbol.value_or(""))) return std::move(*family);
    if (symbol && !symbol->empty()) return *symbol;
    return std::string(coding);
}

std::string refine_codec(std::string_view family, std::string_view coding, const std::optional<PictureFacts>& picture,
                         std::optional<std::uint64_t> bitrate) {
    const std::string_view l = last_group(coding);
    // AVC labels that do not start with "0132" stay plain "AVC" at the end.
    if (family == "AVC" && l.size() >= 4 && l.starts_with("0132")) {
        return fmt::format("AVC-Intra {}", avc_intra_class(l, picture));
    }
    if (family == "ProRes") return prores_profile(l);
    if (family == "DNxHR") return dnxhr_profile(l);
    // The DNxHD class rests on the bitrate, so without one the family name is returned unchanged.
    if (family == "DNxHD" && bitrate) return dnxhd_class(picture, *bitrate);
    return std::string(family);
}

}  // namespace ovik
