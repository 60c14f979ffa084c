#pragma once

// The learn dialog's rows: the audio channels of each camera of a job, with the identifiers and
// labels the project already holds for them.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "state/app_state.hpp"

namespace ovik {

// Camera as read from the package names -> its channels' track labels, both in byte order.
using CameraChannels = std::map<std::string, std::set<std::string>>;

// The audio files' channels per detected camera (not mapped through the saved identifiers); none
// when the settings make no Namer. Files whose camera cannot be read are left out.
std::optional<CameraChannels> audio_channels_by_camera(const std::vector<MxfFile>& files,
                                                       const WorkingSettings& settings);

// One row per camera: the saved identifier (else the camera) and each channel's saved label (else
// empty), the channels in the order of their numbers.
std::vector<LearnCamera> learn_rows_from_labels(const CameraChannels& cameras, const WorkingSettings& settings);

// Orders channels by the number after their first character (no number sorts as 0).
bool compare_track_labels(std::string_view a, std::string_view b);

}  // namespace ovik
