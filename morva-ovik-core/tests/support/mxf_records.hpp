/*
 * Lets a test state just the fields it cares about: the defaults describe one video track, and the
 * builder turns them into a record without touching the disk.
 */
#pragma once

// Hand-built MxfFile records for tests that need no real file.

#include <optional>
#include <string>
#include <vector>

#include "mxf/mod.hpp"

namespace ovik::testing {

struct FileSpec {
    std::string path = "media/clip.V01.mxf";
    std::string package = "Package";
    TrackKind kind = TrackKind::Video;
    unsigned number = 1;
    std::optional<std::string> codec;
    std::optional<std::uint64_t> bitrate;
    std::vector<std::string> references;
    std::optional<std::string> essence;
    std::optional<std::string> last_modified;
    std::optional<std::string> start_timecode;
    std::optional<std::string> media_id;
};

// Takes the spec by value so that its strings and lists can be moved into the record.
inline MxfFile make_file(FileSpec spec) {
    MxfFile file;
    file.path = spec.path;
    // Derived from the path so the two agree: "media/clip.V01.mxf" gives "clip.V01.mxf".
    file.file_name = file.path.filename().string();
    file.track.kind = spec.kind;
    // Narrowed to eight bits: 255 is kept, 256 becomes 0.
    file.track.number = static_cast<std::uint8_t>(spec.number);
    file.track.media_id = std::move(spec.media_id);
    file.metadata.package_name = std::move(spec.package);
    file.metadata.codec = std::move(spec.codec);
    file.metadata.bitrate = spec.bitrate;
    file.metadata.referenced_package_ids = std::move(spec.references);
    file.metadata.essence_package_id = std::move(spec.essence);
    file.metadata.last_modified = std::move(spec.last_modified);
    file.metadata.start_timecode = std::move(spec.start_timecode);
    return file;
}

}  // namespace ovik::testing
