/*
 * Collects the package names that hold "/" and fills the dialog record for one of them at a time.
 * Each preview runs the real naming code on the package's first file, with only the "/" mode
 * swapped in a copy of the settings.
 */
#include "slash/slash_dialog.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "plan/rename_plan.hpp"

namespace ovik {

std::vector<std::string> names_with_slash(const std::vector<MxfFile>& files) {
    std::vector<std::string> names;
    // The views must point into `files`, not `names`, whose strings can move as it grows. Names
    // "A/B", "C", "A/B", "D/E" give "A/B", "D/E".
    std::unordered_set<std::string_view> seen;  // views of the files' own names
    for (const auto& file : files) {
        const auto& name = file.metadata.package_name;
        if (name.find('/') == std::string::npos) continue;
        if (seen.insert(name).second) names.push_back(name);
    }
    return names;
}

SlashDialogState next_slash_dialog(JobId job_id, const ScanOutput& scan, const WorkingSettings& settings,
                                   std::vector<std::string> names,
                                   const std::optional<SlashHandling>& previous) {
    SlashDialogState dialog;
    if (!names.empty()) {
        dialog.name = std::move(names.front());
        // The front was moved from just above, so the rest starts at the second name; a single
        // name leaves `remaining` empty.
        dialog.remaining.assign(std::make_move_iterator(names.begin() + 1), std::make_move_iterator(names.end()));
    }
    dialog.choice = previous ? previous->first : settings.slash_mode;
    dialog.separator = previous ? previous->second : settings.slash_separator;
    // The previews look the package up by `dialog.name`, so they must come after it is filled.
    dialog.preview_left = slash_preview_name(scan.files, settings, dialog.name, SlashMode::Left);
    dialog.preview_right = slash_preview_name(scan.files, settings, dialog.name, SlashMode::Right);
    dialog.preview_combine = slash_preview_name(scan.files, settings, dialog.name, SlashMode::Combine);
    dialog.job_id = job_id;
    return dialog;
}

std::string slash_preview_name(const std::vector<MxfFile>& files, const WorkingSettings& settings,
                               const std::string& package_name, SlashMode mode) {
    const auto groups = group_files(files, kResolutionThresholdMbps);
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const PackageGroup& g) { return g.name == package_name; });
    if (group == groups.end() || group->files.empty()) return {};
    // Changing the mode on a clone keeps the caller's settings as they are across the three
    // preview calls.
    WorkingSettings copy = clone_settings(settings);
    copy.slash_mode = mode;
    auto namer = make_namer(copy);
    if (!namer) return package_name;
    auto name = build_new_name(*namer, group->files.front(), group->resolution);
    if (!name) return package_name;
    return std::move(*name);
}

// Applies the "/" step alone, without building a whole file name as the preview does.
std::string name_after_slash(const WorkingSettings& settings, const std::string& package_name) {
    auto namer = make_namer(settings);
    if (!namer) return package_name;
    return apply_slash_mode(*namer, package_name);
}

}  // namespace ovik
