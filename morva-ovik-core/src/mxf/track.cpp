#include <charconv>

#include "mxf/records.hpp"
#include "text/regex.hpp"

namespace ovik {
namespace {

struct TrackPatterns {
    std::expected<Regex, std::string> dotted = Regex::compile(R"(\.([VA])(\d{2})\.)");
    std::expected<Regex, std::string> track = Regex::compile(R"(([VA])(\d{2}))");
    std::expected<Regex, std::string> media_id = Regex::compile(R"(([0-9A-Fa-f]{8,11})\.mxf$)");
};

const TrackPatterns& patterns() {
    static const TrackPatterns compiled;
    return compiled;
}

CoreError metadata_error(std::string text) { return CoreError::metadata(std::move(text)); }

CoreError no_track_error(std::string_view file_name) {
    return metadata_error(fmt::format("Cannot parse track info from filename: {}", file_name));
}

// The patterns read names of any characters: their \d takes every Unicode digit, and a name that is
// not UTF-8 matches none of them.
CoreResult<TrackInfo> track_by_patterns(std::string_view file_name) {
    const TrackPatterns& compiled = patterns();
    if (!compiled.track) return std::unexpected(metadata_error("Regex error: " + compiled.track.error()));
    if (!compiled.dotted) return std::unexpected(metadata_error("Regex error: " + compiled.dotted.error()));

    std::optional<RegexMatch> match = compiled.dotted->search(file_name);
    if (!match) match = compiled.track->search(file_name);
    if (!match) return std::unexpected(no_track_error(file_name));

    TrackInfo info;
    const std::string_view letter = match->group(1).value_or("");
    if (letter == "V") {
        info.kind = TrackKind::Video;
    } else if (letter == "A") {
        info.kind = TrackKind::Audio;
    } else {
        return std::unexpected(metadata_error("Invalid track type"));
    }

    const std::string_view digits = match->group(2).value_or("");
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size()) {
        return std::unexpected(metadata_error("Invalid track number: invalid digit found in string"));
    }
    if (value > 255) return std::unexpected(metadata_error("Invalid track number: number too large to fit in target type"));
    info.number = static_cast<std::uint8_t>(value);

    if (!compiled.media_id) return std::unexpected(metadata_error("Regex error: " + compiled.media_id.error()));
    if (auto id = compiled.media_id->search(file_name)) {
        info.media_id = std::string(id->group(1).value_or(""));
    }
    return info;
}

bool is_ascii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_track_letter(char c) { return c == 'V' || c == 'A'; }
bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Where the track's letter stands in a name of ASCII characters: the first between two dots, else
// the first anywhere; the same places the patterns find, where \d is only 0-9.
std::optional<std::size_t> ascii_track_at(std::string_view name) {
    for (std::size_t i = 0; i + 5 <= name.size(); ++i) {
        if (name[i] == '.' && is_track_letter(name[i + 1]) && is_digit(name[i + 2]) && is_digit(name[i + 3]) &&
            name[i + 4] == '.') {
            return i + 1;
        }
    }
    for (std::size_t i = 0; i + 3 <= name.size(); ++i) {
        if (is_track_letter(name[i]) && is_digit(name[i + 1]) && is_digit(name[i + 2])) return i;
    }
    return std::nullopt;
}

// The last eight to eleven hexadecimal digits right before a final ".mxf".
std::optional<std::string_view> ascii_media_id(std::string_view name) {
    if (!name.ends_with(".mxf")) return std::nullopt;
    const std::size_t end = name.size() - 4;
    std::size_t start = end;
    while (start > 0 && end - start < 11 && is_hex_digit(name[start - 1])) --start;
    if (end - start < 8) return std::nullopt;
    return name.substr(start, end - start);
}

}  // namespace

std::string TrackInfo::label() const {
    return fmt::format("{}{:02}", kind == TrackKind::Video ? 'V' : 'A', number);
}

CoreResult<TrackInfo> track_from_filename(std::string_view file_name) {
    // Avid writes the track between two dots ("Clip.V01.ABCD1234.mxf"); a clip name that starts like
    // a camera card ("A001C003") must not be read as audio track 00, so a dotted track wins.
    // Nearly every name is plain ASCII: it is read by hand, every other one through the patterns.
    if (!is_ascii(file_name)) return track_by_patterns(file_name);
    const std::optional<std::size_t> at = ascii_track_at(file_name);
    if (!at) return std::unexpected(no_track_error(file_name));
    TrackInfo info;
    info.kind = file_name[*at] == 'V' ? TrackKind::Video : TrackKind::Audio;
    info.number = static_cast<std::uint8_t>((file_name[*at + 1] - '0') * 10 + (file_name[*at + 2] - '0'));
    if (const auto id = ascii_media_id(file_name)) info.media_id = std::string(*id);
    return info;
}

}  // namespace ovik
