#pragma once

// The stored settings of one project (one show), one row of the projects table.

#include <optional>
#include <string>

#include "convention.hpp"
#include "memory/label_maps.hpp"
#include "naming/naming_modes.hpp"
#include "pipeline/run_operation.hpp"

namespace ovik {

struct ProjectSettings {
    // Text in the row that names no mode or operation is kept as it is: the naming and the run
    // refuse it with that text, and saving writes it back unchanged.
    TextChoice<NamingMode> mode = NamingMode::PackageName;
    std::string pattern = "{prefix}_{date}_{camera}_{resolution}_{track}";
    std::string prefix;
    bool res_marker = true;  // add "Hi" or "Lo" to package-mode names
    bool in_place = true;    // new names beside the source files
    TextChoice<RunOperation> operation = RunOperation::Copy;
    TextChoice<SlashMode> slash_mode = SlashMode::Combine;
    std::string slash_separator = " - ";  // the joiner of Combine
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
