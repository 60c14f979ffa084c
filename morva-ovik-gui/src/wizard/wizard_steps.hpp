#pragma once

// The building blocks of the metadata wizard: a naming step for a package name (its parts with
// their roles and the preview they give), the step after the one just answered, and the package
// names and camera angles a job offers.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/app_state.hpp"

namespace ovik {

// One part per token: the convention's roles when it has the delimiter and as many segments as
// there are tokens, else guessed roles.
std::vector<WizardPart> classify_name_parts(const std::vector<std::string_view>& tokens,
                                            const std::optional<NameConvention>& convention, char32_t delimiter);

// The new name of the first file of the first group whose "/"-handled name is `name`, with the
// convention the parts give; the name itself when naming fails, empty when no group bears it.
std::string preview_wizard_name(const ScanOutput& scan, const WorkingSettings& settings, const std::string& name,
                                const std::vector<WizardPart>& parts);

// The naming step of the first of `names` (never empty), the others waiting.
WizardDialogState build_wizard_step(JobId job_id, const ScanOutput& scan, const WorkingSettings& settings,
                                    std::vector<std::string> names);

// Stores the step after the taken record's, or leaves the wizard closed; true when it has ended.
bool advance_wizard(AppState& state, const WizardDialogState& taken);

// The distinct "/"-handled package names of the files that `keep` accepts, in file order. The
// settings' "/" handling is compiled once for the whole list.
std::vector<std::string> distinct_names_after_slash(const WorkingSettings& settings, const std::vector<MxfFile>& files,
                                                    const std::function<bool(const std::string&)>& keep);

// The distinct "/"-handled package names of the scan that hold "-" or "_", in scan order.
std::vector<std::string> wizard_candidate_names(const ScanOutput& scan, const WorkingSettings& settings);

// One row per camera of the groups' first video files, sorted by camera, the first ticked.
std::vector<WizardAngle> wizard_angles(const ScanOutput& scan, const WorkingSettings& settings);

}  // namespace ovik
