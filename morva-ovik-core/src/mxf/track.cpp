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

}  // namespace

std::string TrackInfo::label() const {
    return fmt::format("{}{:02}", kind == TrackKind::Video ? 'V' : 'A', number);
}

CoreResult<TrackInfo> track_from_filename(std::string_view file_name) {
    const TrackPatterns& compiled = patterns();
    if (!compiled.track) return std::unexpected(metadata_error("Regex error: " + compiled.track.error()));
    if (!compiled.dotted) return std::unexpected(metadata_error("Regex error: " + compiled.dotted.error()));

    // Avid writes the track between two dots ("Clip.V01.ABCD1234.mxf"); a clip name that starts like
    // a camera card ("A001C003") must not be read as audio track 00, so a dotted track wins.
    std::optional<RegexMatch> match = compiled.dotted->search(file_name);
    if (!match) match = compiled.track->search(file_name);
    if (!match) {
        return std::unexpected(
            metadata_error(fmt::format("Cannot parse track info from filename: {}", file_name)));
    }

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

}  // namespace ovik
