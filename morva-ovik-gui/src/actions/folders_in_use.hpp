#pragma once

// Which of the window's run buttons would start a job on a folder that a process or rollback job
// of another job is working on now: the selected job's "Process", a Done card's "Rollback", the
// rollback dialog's chosen folders. The actions refuse such a start themselves; this lets the
// window say why before the click, and enable the button again once the folder is free.
//
// Folders are compared as places on disk, as the actions compare them, so working this out reads
// the file system (only while some job holds a folder): the runtime makes it once per state and
// hands it to the components, which stay free of I/O.

#include <cstddef>
#include <set>

#include "state/app_state.hpp"

namespace ovik {

struct FoldersInUse {
    bool process = false;                  // the selected job's run folder, with the working settings
    std::set<JobId> card_rollbacks;        // Done jobs whose run folder another job works on
    std::set<std::size_t> dialog_folders;  // positions in the rollback dialog's folders
    bool operator==(const FoldersInUse&) const = default;
};

FoldersInUse folders_in_use(const AppState& state);

}  // namespace ovik
