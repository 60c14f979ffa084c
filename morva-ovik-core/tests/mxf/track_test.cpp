#include <gtest/gtest.h>

#include "mxf/records.hpp"

namespace ovik {
namespace {

struct TrackCase {
    const char* name;
    TrackKind kind;
    int number;
    std::optional<std::string> media_id;
    const char* label;
};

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

}  // namespace
}  // namespace ovik
