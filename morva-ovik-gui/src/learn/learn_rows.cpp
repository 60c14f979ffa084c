/*
 * Turns a scan's audio files into the learn dialog's rows in two steps: first the track labels are
 * collected per camera, then each camera gets its saved identifier and labels. The sets drop
 * duplicates but sort by bytes, so the channels are sorted again by number.
 */
#include "learn/learn_rows.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "plan/rename_plan.hpp"
#include "text/utf8.hpp"

namespace ovik {
namespace {

// The text after the first character as an unsigned 32-bit number: an optional "+", then digits
// only. Anything else gives 0.
std::uint32_t channel_number(std::string_view channel) {
    if (channel.empty()) return 0;
    std::size_t first = utf8_char_length(channel, 0);
    // A length of 0 counts as one byte, so something is always cut off in front of the digits:
    // "A12" leaves "12".
    if (first == 0) first = 1;
    std::string_view digits = channel.substr(first);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return 0;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so value is at most 4294967295 before the next one and value *
        // 10 + 9 still fits in 64 bits. 4294967296 gives 0.
        if (value > std::numeric_limits<std::uint32_t>::max()) return 0;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

bool compare_track_labels(std::string_view a, std::string_view b) { return channel_number(a) < channel_number(b); }

std::optional<CameraChannels> audio_channels_by_camera(const std::vector<MxfFile>& files,
                                                       const WorkingSettings& settings) {
    auto namer = make_namer(clone_settings(settings));
    if (!namer) return std::nullopt;
    CameraChannels cameras;
    for (const auto& file : files) {
        if (file.track.kind != TrackKind::Audio) continue;
        auto camera = file_camera(*namer, file);
        if (!camera) continue;
        // The camera's entry is made with its first channel, so no camera is listed without
        // channels.
        cameras[std::move(*camera)].insert(file.track.label());
    }
    return cameras;
}

std::vector<LearnCamera> learn_rows_from_labels(const CameraChannels& cameras, const WorkingSettings& settings) {
    std::vector<LearnCamera> rows;
    rows.reserve(cameras.size());
    for (const auto& [camera, channels] : cameras) {
        LearnCamera row;
        row.camera = camera;
        const auto key = settings.audio_camera_keys.find(camera);
        row.key = key != settings.audio_camera_keys.end() ? key->second : camera;
        // Labels are saved under the identifier: camera "A" with the identifier "B" finds its
        // labels under "B".
        const auto saved = settings.audio_labels.find(row.key);
        for (const auto& channel : channels) {
            std::string label;
            if (saved != settings.audio_labels.end()) {
                if (auto found = saved->second.find(channel); found != saved->second.end()) label = found->second;
            }
            row.channels.push_back(LearnChannel{channel, std::move(label)});
        }
        // By bytes "A10" comes before "A2"; by number it comes after. The sort is stable, so
        // labels with equal numbers, such as "A1" and "B1", keep their byte order.
        std::stable_sort(row.channels.begin(), row.channels.end(), [](const LearnChannel& a, const LearnChannel& b) {
            return compare_track_labels(a.channel, b.channel);
        });
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace ovik
