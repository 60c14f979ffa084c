/*
 * Tests how a track kind, number and media identifier are read from an MXF file name. Tables give
 * the expected results and error texts. The last test compares track_from_filename with
 * read_by_patterns, which does the same job with three regular expressions; both sides are turned
 * into one line of text, so results and errors compare alike. Fixed edge cases come first, then
 * 20,000 generated names.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <random>

#include "mxf/records.hpp"
#include "text/regex.hpp"

namespace ovik {
namespace {

struct TrackCase {
    const char* name;
    TrackKind kind;
    int number;
    std::optional<std::string> media_id;
    const char* label;
};

// A track is V or A followed by two digits. One between dots is preferred; failing that, the
// leftmost in the whole name counts, so A001C003_V02.mxf gives A00 and not V02. The identifier is
// the 8 to 11 hexadecimal digits right before a lower-case .mxf: of the 13 digits in 0123456789ABC
// the last eleven remain.
TEST(TrackFromFilename, ReadsTrackAndMediaId) {
    const TrackCase cases[] = {
        {"Clip01.V01.5F2A3B4C1D.mxf", TrackKind::Video, 1, "5F2A3B4C1D", "V01"},
        {"Clip01.A12.00AB12CD.mxf", TrackKind::Audio, 12, "00AB12CD", "A12"},
        {"A1V01.mxf", TrackKind::Video, 1, std::nullopt, "V01"},          // leftmost match wins
        {"clip_8A123456.mxf", TrackKind::Audio, 12, "8A123456", "A12"},    // track inside the identifier
        {"ClipV123.mxf", TrackKind::Video, 12, std::nullopt, "V12"},       // only two digits are taken
        {"Clip.V01.ABCDEF12.MXF", TrackKind::Video, 1, std::nullopt, "V01"},  // upper-case suffix: no id
        {"Clip.V01.ABC12.mxf", TrackKind::Video, 1, std::nullopt, "V01"},     // too few digits
        {"Clip.V01.0123456789ABC.mxf", TrackKind::Video, 1, "23456789ABC", "V01"},  // the last eleven
        {"Clip.A02.abcdef12.mxf", TrackKind::Audio, 2, "abcdef12", "A02"},    // case kept
        // A clip named like a camera card: the track between dots wins over the leftmost match.
        {"A001C003_230415_R1AB.V01.A95D2D36.mxf", TrackKind::Video, 1, "A95D2D36", "V01"},
        {"B002_C004.A03.0011AABB.mxf", TrackKind::Audio, 3, "0011AABB", "A03"},
        // Without a dotted track the leftmost match still stands.
        {"A001C003_V02.mxf", TrackKind::Audio, 0, std::nullopt, "A00"},
    };
    for (const TrackCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto info = track_from_filename(c.name);
        ASSERT_TRUE(info) << info.error().text();
        EXPECT_EQ(info->kind, c.kind);
        EXPECT_EQ(info->number, c.number);
        EXPECT_EQ(info->media_id, c.media_id);
        EXPECT_EQ(info->label(), c.label);
    }
}

TEST(TrackFromFilename, FailuresAreMetadataErrors) {
    const std::pair<const char*, const char*> cases[] = {
        {"clip.mxf", "Failed to parse metadata: Cannot parse track info from filename: clip.mxf"},
        {"clip.v01.mxf", "Failed to parse metadata: Cannot parse track info from filename: clip.v01.mxf"},
        {"clipV7.mxf", "Failed to parse metadata: Cannot parse track info from filename: clipV7.mxf"},
        // Two Arabic-Indic digits pass \d but are no number.
        {"clip.V\xD9\xA1\xD9\xA2.mxf", "Failed to parse metadata: Invalid track number: invalid digit found in string"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const auto info = track_from_filename(name);
        ASSERT_FALSE(info);
        EXPECT_EQ(info.error().kind(), CoreError::Kind::Metadata);
        EXPECT_EQ(info.error().text(), text);
    }
}

// What the three patterns read from a name, as text: the track and media identifier, or the error.
std::string read_by_patterns(std::string_view name) {
    const auto dotted = Regex::compile(R"(\.([VA])(\d{2})\.)");
    const auto track = Regex::compile(R"(([VA])(\d{2}))");
    const auto media_id = Regex::compile(R"(([0-9A-Fa-f]{8,11})\.mxf$)");
    // The order matters: the undotted pattern matches dotted tracks too, so trying it first would
    // give A00 for A001C003_230415_R1AB.V01.A95D2D36.mxf instead of V01.
    std::optional<RegexMatch> match = dotted->search(name);
    if (!match) match = track->search(name);
    if (!match) return "Failed to parse metadata: Cannot parse track info from filename: " + std::string(name);
    const std::string_view digits = match->group(2).value_or("");
    unsigned value = 0;
    // The pattern's \d also accepts digits outside ASCII, which from_chars does not. Comparing end
    // as well catches a pair in which just the second digit is of that kind, since from_chars then
    // stops after the first without an error.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc{} || end != digits.data() + digits.size()) {
        return "Failed to parse metadata: Invalid track number: invalid digit found in string";
    }
    // The leading zero is lost, so V01 becomes V1; read_by_track_from_filename prints the number
    // the same way.
    std::string text = std::string(match->group(1).value_or("")) + std::to_string(value);
    if (auto id = media_id->search(name)) text += " " + std::string(id->group(1).value_or(""));
    return text;
}

std::string read_by_track_from_filename(std::string_view name) {
    const auto info = track_from_filename(name);
    if (!info) return info.error().text();
    std::string text = std::string(info->kind == TrackKind::Video ? "V" : "A") + std::to_string(info->number);
    if (info->media_id) text += " " + *info->media_id;
    return text;
}

TEST(TrackFromFilename, ReadsWhatThePatternsRead) {
    // Names with a NUL are given with a length, because a view made from a plain literal would end
    // at the NUL.
    const std::string_view cases[] = {
        "", "V", "V0", "V01", "A99", ".V01.", ".V01", "V01.", "..V01..", ".V1.", ".V012.", "x.A01.y.V02.z",
        "A1.V02.A03.mxf", "v01.mxf", "Clip.v01.A02.mxf", "AV01", "VA01", ".A.V01.",
        "12345678.mxf", "V0112345678.mxf", "V01.1234567.mxf", "V01.123456789ABCDEF.mxf", "V01.abcdefAB.mxf",
        "V01.ABCDEFGH.mxf", "V01.12345678.mxf.mxf", "V01.12345678.MXF", "V01.12345678.mxf\n", "V01.12345678mxf",
        "V01.12345678..mxf", "V01.0000000g12345678.mxf", ".mxf", "V01..mxf", "V01.12345678.mx",
        std::string_view("V0\0" "1.mxf", 7), std::string_view("\0V01.12345678.mxf", 17),
        // Not ASCII: read through the patterns as they always were.
        "clip.V\xD9\xA1\xD9\xA2.mxf", "caf\xC3\xA9.V01.12345678.mxf", "bad\xFF.V01.12345678.mxf",
        "\xC3\xA9V\xD9\xA1\xD9\xA2.V03.mxf",
    };
    for (const std::string_view name : cases) {
        SCOPED_TRACE(std::string(name));
        EXPECT_EQ(read_by_track_from_filename(name), read_by_patterns(name));
    }
    // Names drawn from the characters the patterns look at, with and without the usual ending.
    const std::string_view alphabet = ".VAv019aFfGmx_";
    // The fixed seed gives the same names on every run, so a mismatch can be repeated.
    std::mt19937 random(20240417);
    for (int i = 0; i < 20'000; ++i) {
        std::string name;
        const std::size_t length = random() % 18;
        for (std::size_t j = 0; j < length; ++j) name += alphabet[random() % alphabet.size()];
        // A quarter of the names get 6 to 13 more hexadecimal digits, a range that crosses both
        // limits of the identifier's length. Each such i is odd, so .mxf always follows them.
        if (i % 4 == 1) {
            for (std::size_t j = 6 + random() % 8; j > 0; --j) name += "0123456789abcdefABCDEF"[random() % 22];
        }
        if (i % 2 == 1) name += ".mxf";
        SCOPED_TRACE(name);
        // Stops at the first mismatch; the trace above shows the name.
        ASSERT_EQ(read_by_track_from_filename(name), read_by_patterns(name));
    }
}

}  // namespace
}  // namespace ovik
