#pragma once

// The stored settings of one project (one show), one row of the projects table.

#include <optional>
#include <string>

#include "convention.hpp"
#include "memory/label_maps.hpp"

namespace ovik {

struct ProjectSettings {
    std::string mode = "package_name";  // "package_name" or "variables"
    std::string pattern = "{prefix}_{date}_{camera}_{resolution}_{track}";
    std::string prefix;
    bool res_marker = true;  // add "Hi" or "Lo" to package-mode names
    bool in_place = true;    // new names beside the source files
    std::string operation = "copy";       // "copy" or "move"
    std::string slash_mode = "combine";   // "combine", "left" or "right"
    std::string slash_separator = " - ";  // the joiner of "combine"
    std::optional<NameConvention> convention;
    bool slash_remembered = false;  // no "/" dialog after a scan
    AudioLabels audio_labels;
    bool use_audio_labels = false;
    CameraKeys audio_camera_keys;

    bool operator==(const ProjectSettings&) const = default;
};

// The built-in settings of a project that has none stored.
ProjectSettings default_project_settings();

// Reads the convention column: NULL, or text that does not decode, gives none.
std::optional<NameConvention> convention_from_column(const std::optional<std::string>& text);

}  // namespace ovik
