#pragma once

// The files of the benchmarks' ready jobs: four-track clips (V01, A01 to A03) whose sources exist
// as one-byte files in one real folder, with the records a scan of them would make.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "mxf/records.hpp"
#include "test_support/mxf_records.hpp"

namespace ovik::bench {

// The package name of clip number `clip`: a thousand clips to a card.
inline std::string clip_package(std::size_t clip) {
    return fmt::format("A{:03}C{:03}_230415_R1AB", clip / 1000 + 1, clip % 1000);
}

// Makes the file of track `track` (0 the video, 1 to 3 audio) of clip number `clip` in
// `folder`, and returns its record.
inline MxfFile clip_track_file(const std::filesystem::path& folder, std::size_t clip, unsigned track) {
    const std::string package = clip_package(clip);
    const bool video = track == 0;
    const std::string name =
        fmt::format("{}.{}{:02}.{:08X}.mxf", package, video ? 'V' : 'A', video ? 1 : track, clip * 4 + track);
    MxfFile file = testing::make_file({
        .path = (folder / name).string(),
        .package = package,
        .kind = video ? TrackKind::Video : TrackKind::Audio,
        .number = video ? 1 : track,
        .codec = video ? std::optional<std::string>("DNxHD 36") : std::nullopt,
        .bitrate = video ? std::optional<std::uint64_t>(36'000'000) : std::nullopt,
        .start_timecode = "14400200",
    });
    std::ofstream(file.path).put('\0');
    return file;
}

}  // namespace ovik::bench
