#pragma once

// The learned audio-channel labels of a project and their stored JSON form.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core_error.hpp"

namespace ovik {

// Channel identifier ("A01") to label text.
using ChannelLabels = std::map<std::string, std::string>;
// Camera identifier to that camera's channel labels.
using AudioLabels = std::map<std::string, ChannelLabels>;
// Camera identifier as found in package names to the identifier the user chose for it.
using CameraKeys = std::map<std::string, std::string>;

// Compact JSON: an object of objects of strings, and an object of strings. A Json error when a
// text is not UTF-8.
CoreResult<std::string> audio_labels_to_json(const AudioLabels& labels);
CoreResult<std::string> camera_keys_to_json(const CameraKeys& keys);

// Reads a stored column. NULL, text that is not exactly one JSON value, and a value of another
// shape at any depth all read as an empty map; of a member given twice the later one wins.
AudioLabels audio_labels_from_json(std::optional<std::string_view> text);
CameraKeys camera_keys_from_json(std::optional<std::string_view> text);

}  // namespace ovik
