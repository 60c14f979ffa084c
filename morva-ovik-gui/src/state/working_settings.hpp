#pragma once

// The user interface's working copy of the current project's settings.

#include <filesystem>
#include <optional>
#include <string>

#include "memory/mod.hpp"
#include "posix/folder_walk.hpp"

namespace ovik {

struct WorkingSettings {
    TextChoice<NamingMode> mode = NamingMode::PackageName;  // unknown text as the row held it
    TextChoice<RunOperation> operation = RunOperation::Copy;
    std::optional<std::filesystem::path> destination;  // never stored
    std::optional<FolderIdentity> destination_identity;  // which folder it was when it was chosen
    std::string pattern = "{prefix}_{date}_{camera}_{resolution}_{track}";
    std::string prefix;
    TextChoice<SlashMode> slash_mode = SlashMode::Combine;
    std::string slash_separator = " - ";
    std::optional<NameConvention> convention;
    AudioLabels audio_labels;
    CameraKeys audio_camera_keys;
    bool res_marker = true;
    bool in_place = true;
    bool slash_remembered = false;
    bool use_audio_labels = false;

    bool operator==(const WorkingSettings&) const = default;
};

// A full copy, destination included.
WorkingSettings clone_settings(const WorkingSettings& settings);

// Replaces the thirteen stored fields by the row's; the destination stays.
void copy_stored_settings(WorkingSettings& settings, const ProjectSettings& row);

// The thirteen stored fields, without the destination.
ProjectSettings to_project_settings(const WorkingSettings& settings);

}  // namespace ovik
