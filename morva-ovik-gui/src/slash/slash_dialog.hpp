#pragma once

// The "/" dialog's record: which package names of a scan hold "/", and the whole new file name that
// each "/" option would give a package's first file.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "state/app_state.hpp"

namespace ovik {

// The distinct package names holding "/", in the order each first occurs among the files.
std::vector<std::string> names_with_slash(const std::vector<MxfFile>& files);

// The dialog for the first of `names` (never empty); the rest wait in `remaining`. The choice is the
// previous pair when given, else the settings' "/" handling; the previews always follow the settings.
SlashDialogState next_slash_dialog(JobId job_id, const ScanOutput& scan, const WorkingSettings& settings,
                                   std::vector<std::string> names,
                                   const std::optional<SlashHandling>& previous);

// The new file name of the first file of the package's first group under the "/" mode: the package
// name itself when no name can be built, empty when no group bears the name.
std::string slash_preview_name(const std::vector<MxfFile>& files, const WorkingSettings& settings,
                               const std::string& package_name, SlashMode mode);

// The package name after the settings' "/" handling; unchanged when the settings make no Namer.
std::string name_after_slash(const WorkingSettings& settings, const std::string& package_name);

}  // namespace ovik
