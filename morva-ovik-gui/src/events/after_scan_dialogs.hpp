#pragma once

// The dialogs a finished scan opens: the "/" dialog, the incomplete-packages warning, the metadata
// wizard for package names nothing can read, and the project dialog for new media under the
// default project. open_after_scan_dialogs itself is declared with the reducer that calls it.

#include <optional>

#include "memory/mod.hpp"
#include "state/app_state.hpp"

namespace ovik {

// The wizard for the scan's "/"-handled package names that hold a delimiter but that neither the
// underscore layout nor the settings' convention reads; none in the naming mode "package_name".
std::optional<WizardDialogState> unreadable_names_wizard(const WorkingSettings& settings, JobId job_id,
                                                         const ScanOutput& scan);

// True when the default project has a stored media signature that differs from the scan's.
bool media_differs_from_project(const ScanOutput& scan);

// The stored project names; closes the connection.
CoreResult<std::vector<std::string>> load_project_names(MemoryConnection connection);

}  // namespace ovik
