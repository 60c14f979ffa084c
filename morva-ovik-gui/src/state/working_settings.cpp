/*
 * Carries settings between the working copy and the stored project row, field by field in both
 * directions. The destination and its identity take part in neither direction, so loading a row
 * leaves them as they were and saving one drops them.
 */
#include "state/working_settings.hpp"

namespace ovik {

WorkingSettings clone_settings(const WorkingSettings& settings) { return settings; }

// Must name the same fields as to_project_settings: a field missing from one of the two would be
// lost when settings are stored and loaded again.
void copy_stored_settings(WorkingSettings& settings, const ProjectSettings& row) {
    settings.mode = row.mode;
    settings.pattern = row.pattern;
    settings.prefix = row.prefix;
    settings.res_marker = row.res_marker;
    settings.in_place = row.in_place;
    settings.operation = row.operation;
    settings.slash_mode = row.slash_mode;
    settings.slash_separator = row.slash_separator;
    settings.convention = row.convention;
    settings.slash_remembered = row.slash_remembered;
    settings.audio_labels = row.audio_labels;
    settings.use_audio_labels = row.use_audio_labels;
    settings.audio_camera_keys = row.audio_camera_keys;
}

ProjectSettings to_project_settings(const WorkingSettings& settings) {
    // Starts from a default row, so anything in it that is not assigned below keeps its default.
    ProjectSettings row;
    row.mode = settings.mode;
    row.pattern = settings.pattern;
    row.prefix = settings.prefix;
    row.res_marker = settings.res_marker;
    row.in_place = settings.in_place;
    row.operation = settings.operation;
    row.slash_mode = settings.slash_mode;
    row.slash_separator = settings.slash_separator;
    row.convention = settings.convention;
    row.slash_remembered = settings.slash_remembered;
    row.audio_labels = settings.audio_labels;
    row.use_audio_labels = settings.use_audio_labels;
    row.audio_camera_keys = settings.audio_camera_keys;
    return row;
}

}  // namespace ovik
