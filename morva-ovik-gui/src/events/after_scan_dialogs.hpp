#pragma once

// The dialogs a finished scan opens: the "/" dialog, the incomplete-packages warning, the metadata
// wizard for package names nothing can read, and the project dialog for new media under the
// default project. The step itself reads nothing: what the new-media check needs from the project
// memory is read beforehand and handed in.

#include <optional>
#include <string>
#include <vector>

#include "events/effects.hpp"
#include "state/app_state.hpp"

namespace ovik {

// What the new-media check reads from the project memory.
struct NewMediaLookup {
    std::vector<std::string> project_names;        // empty when they cannot be read
    std::optional<std::string> default_signature;  // the default project's, when one can be read
    bool operator==(const NewMediaLookup&) const = default;
};

// Reads the project names and the default project's media signature, each on a connection of its
// own; a part that cannot be read stays empty and the failure is logged.
NewMediaLookup read_new_media_lookup(const EffectContext& context);

// The step after a stored scan that opens the dialogs the scan calls for, inside the reducer's
// write. The lookup is used only when the project dialog is offered for new media.
void open_after_scan_dialogs(AppState& state, JobId job_id, const NewMediaLookup& lookup = {});

// The wizard for the scan's "/"-handled package names that hold a delimiter but that neither the
// underscore layout nor the settings' convention reads; none in the naming mode "package_name".
std::optional<WizardDialogState> unreadable_names_wizard(const WorkingSettings& settings, JobId job_id,
                                                         const ScanOutput& scan);

}  // namespace ovik
