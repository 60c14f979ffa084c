#pragma once

// The records of one scanned MXF file and the track read from its name.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core_error.hpp"

namespace ovik {

enum class TrackKind { Video, Audio };

// A file's track, taken from its name: "V01", "A12", and the media identifier before ".mxf".
struct TrackInfo {
    std::optional<std::string> media_id;  // 8 to 11 hexadecimal digits, as written
    TrackKind kind = TrackKind::Video;
    std::uint8_t number = 0;

    // "V{:02}" or "A{:02}".
    std::string label() const;

    bool operator==(const TrackInfo&) const = default;
};

// Reads the track and the media identifier from a file name; every failure is a Metadata error.
CoreResult<TrackInfo> track_from_filename(std::string_view file_name);

// The picture facts of a file's essence descriptor.
struct PictureFacts {
    std::optional<double> sample_rate;   // edit units per second
    std::optional<std::uint32_t> width;  // stored width, else sampled width
    std::optional<std::uint32_t> height; // stored height, else sampled height
    std::optional<std::uint32_t> depth;  // bits per component

    bool operator==(const PictureFacts&) const = default;
};

// The facts read from one file's header metadata.
struct MxfMetadata {
    std::string operational_pattern;  // empty when the file names none
    std::string package_name;         // every distinct package name, joined with " / "
    std::optional<std::string> material_package_id;
    std::optional<std::string> last_modified;  // "2024-05-06 10:30:15.000"
    std::vector<std::string> source_package_ids;
    std::vector<std::string> referenced_package_ids;
    std::optional<std::string> essence_package_id;
    std::optional<std::string> codec;
    std::optional<std::string> start_timecode;  // "10003012"
    std::optional<PictureFacts> picture;
    std::optional<std::uint64_t> bitrate;        // bits per second of a picture file
    std::optional<std::uint64_t> sound_bitrate;  // bits per second of a file without picture coding

    bool operator==(const MxfMetadata&) const = default;
};

// One scanned MXF file.
struct MxfFile {
    MxfMetadata metadata;
    std::filesystem::path path;
    std::string file_name;
    TrackInfo track;

    bool operator==(const MxfFile&) const = default;
};

// Reads one file's header metadata, its name and its track into an MxfFile.
CoreResult<MxfFile> read_mxf_metadata(const std::filesystem::path& path);

// Walks the RegXML document of a file's header metadata. file_size is the file's size in bytes.
CoreResult<MxfMetadata> parse_regxml(std::string_view xml, std::uint64_t file_size);

}  // namespace ovik
