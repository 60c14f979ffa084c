#pragma once

// Everything the system does with the project memory. Each operation runs fixed SQL texts with
// bound parameters on a connection from open_memory; none opens, keeps or closes a connection.
// Database failures are Database errors; save and reset may also fail with a Json error.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core_error.hpp"
#include "memory/open_memory.hpp"
#include "memory/project_settings.hpp"
#include "rollback/known_runs.hpp"

namespace ovik {

// The project selected last.
CoreResult<std::optional<std::string>> get_last_project(MemoryConnection& db);
// Remembers the project selected last; none forgets it.
CoreResult<void> set_last_project(MemoryConnection& db, const std::optional<std::string>& project);

// The signature of the media last processed under a project.
CoreResult<std::optional<std::string>> get_media_signature(MemoryConnection& db, std::string_view project);
CoreResult<void> set_media_signature(MemoryConnection& db, std::string_view project, std::string_view signature);

// The folders remembered for a project, in the order the database gives them.
CoreResult<std::vector<std::filesystem::path>> list_project_folders(MemoryConnection& db, std::string_view project);
// Remembers a folder for a project; a folder remembered already changes nothing. Parts of the
// path that are not valid UTF-8 are stored as U+FFFD.
CoreResult<void> add_project_folder(MemoryConnection& db, std::string_view project,
                                    const std::filesystem::path& folder);

// The projects that have stored settings: "_default" first when present, then the others in
// ascending byte order.
CoreResult<std::vector<std::string>> list_project_names(MemoryConnection& db);

// A project's stored settings. No row gives none, which stays distinct from a failure (a locked
// file, a column of the wrong type), so that a caller never saves defaults over a row it could
// not read.
CoreResult<std::optional<ProjectSettings>> load_project_settings(MemoryConnection& db, std::string_view project);
// Creates the project's row or overwrites all thirteen settings columns of it.
CoreResult<void> save_project_settings(MemoryConnection& db, std::string_view project,
                                       const ProjectSettings& settings);
// Stores the defaults over an existing row; false when the project has no row.
CoreResult<bool> reset_project_settings(MemoryConnection& db, std::string_view project);

// Deletes the project's settings row, its folders and a "last_project" entry naming it; true when
// a settings row was deleted.
CoreResult<bool> delete_project_rows(MemoryConnection& db, std::string_view project);
// Moves the project's row, folders and "last_project" entry to a new name in one transaction;
// true when the project now bears the new name, false when the old one has no row or the new one
// is taken.
CoreResult<bool> rename_project_rows(MemoryConnection& db, std::string_view old_name, std::string_view new_name);

// The program's own runs (rollback/known_runs.hpp): recorded as a run starts, read by an undo of
// the folder that holds their history, each run by its folder, time and digest. Rows that cannot be
// read whole, or whose folder was of another birth time or generation, are passed over. A run is
// recorded once: the same run again is refused and its row stays as it is. An undo notes in the
// runs' records, in one write and before it acts, which of their entries it brings back; a run
// without a record changes nothing.
CoreResult<void> remember_known_run(MemoryConnection& db, const KnownRun& run);
CoreResult<std::vector<KnownRun>> known_runs_in(MemoryConnection& db, const FolderIdentity& run_folder,
                                                const std::vector<RunKey>& runs);
CoreResult<void> spend_known_runs(MemoryConnection& db, const std::vector<SpentEntries>& spent);

}  // namespace ovik
