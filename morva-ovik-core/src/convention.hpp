#pragma once

// Naming conventions: the layout of a package name (a delimiter and the meaning of each piece),
// their stored JSON form, the guesses that propose one, and the reading of names through a
// convention or through the fixed underscore layout of EVS clip names. Everything here is a pure
// function on texts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovik {

// The meaning of one piece of a name, in cycling order.
enum class Segment { Project, Series, Date, Camera, Rx, Timecode, Take, Ignore };

// The next meaning in cycling order; Ignore is followed by Project.
Segment next(Segment segment);

// The segment's name, as stored in JSON: "Project", "Series", ...
std::string_view segment_name(Segment segment);

// The segment of a name, compared exactly (letter case counts).
std::optional<Segment> segment_from_name(std::string_view name);

// Proposes the meaning of one piece; index is the piece's position in its name (0 for the first).
Segment guess_segment(std::string_view token, std::size_t index);

// "-" when the name holds more "-" than "_", "_" when it holds at least one and as many or more
// "_"; nothing when it holds neither.
std::optional<char32_t> guess_delimiter(std::string_view name);

struct NameConvention {
    char32_t delimiter = U'_';       // any Unicode scalar value
    std::vector<Segment> segments;   // meaning of piece 1, 2, ...; may repeat, may be empty

    // The convention of an example name with the meanings the user confirmed: the delimiter as
    // guess_delimiter picks it, when the name has exactly as many pieces as there are segments.
    static std::optional<NameConvention> from_name(std::string_view name, std::vector<Segment> segments);

    // Compact JSON: {"delimiter":"_","segments":["Project","Date"]}.
    std::string to_json() const;

    // Reads the object form (members in any order, unknown members skipped, a known member given
    // twice fails) or the two-element array form. Anything unreadable gives nothing.
    static std::optional<NameConvention> from_json(std::string_view text);

    bool operator==(const NameConvention&) const = default;
};

// A name read through a convention: a field is present exactly when its segment occurs in the
// convention; a present value may be empty.
struct ConventionValues {
    std::optional<std::string> project;
    std::optional<std::string> series;
    std::optional<std::string> date;
    std::optional<std::string> camera;
    std::optional<std::string> rx;
    std::optional<std::string> timecode;
    std::optional<std::string> take;

    bool operator==(const ConventionValues&) const = default;
};

// Splits the name at the convention's delimiter; nothing when the number of pieces differs from
// the number of segments. Of a repeated segment the later piece wins.
std::optional<ConventionValues> split_by_convention(std::string_view name, const NameConvention& convention);

// A name read through the fixed underscore layout "prefix_camera_date_timecode[-take[-...]][_...]".
struct UnderscoreFields {
    std::string prefix;
    std::string camera;
    std::string date;
    std::string timecode;
    std::optional<std::string> take;

    // The timecode with every lower-case "h", "m" and "s" removed.
    std::string timecode_without_units() const;

    bool operator==(const UnderscoreFields&) const = default;
};

// Nothing when the name splits into three pieces or fewer at "_".
std::optional<UnderscoreFields> parse_underscore_fields(std::string_view name);

// Cuts the text at every occurrence of the delimiter, keeping empty pieces: k occurrences give
// k + 1 pieces, an empty text gives one empty piece. The views point into the text.
std::vector<std::string_view> split_at(std::string_view text, std::string_view delimiter);

}  // namespace ovik
