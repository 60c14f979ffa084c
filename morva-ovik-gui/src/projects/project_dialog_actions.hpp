#pragma once

// The project dialog's actions: listing, creating, switching, renaming, deleting and resetting
// projects. Names typed by the user are trimmed of Unicode white space and compared byte for byte.
// No action reports anything; a project memory that fails leaves the stored data as it was.

#include <string>

#include "state/app_state.hpp"

namespace ovik {

// Opens the dialog afresh with the stored project names (empty when they cannot be read).
void open_project_dialog(AppStore& store);
void close_project_dialog(AppStore& store);
void set_new_project_name(AppStore& store, std::string text);
// Makes the trimmed new name current, stores the settings under it, closes the dialog and offers
// the set-up for a scanned job. A blank name does nothing.
void create_project(AppStore& store);
// Closes the dialog and makes the project current.
void switch_project(AppStore& store, const std::string& project);

void start_rename_project(AppStore& store, const std::string& project);
void set_rename_text(AppStore& store, std::string text);
void cancel_rename_project(AppStore& store);
// Renames the project named by the open rename input to the trimmed rename text.
void rename_project(AppStore& store);

void ask_delete_project(AppStore& store, const std::string& project);
void cancel_delete_project(AppStore& store);
void delete_project(AppStore& store, const std::string& project);

void ask_reset_project(AppStore& store, const std::string& project);
void cancel_reset_project(AppStore& store);
// Stores the defaults over the project's row; the current project's working settings follow.
void reset_project(AppStore& store, const std::string& project);

// The stored project names, empty when the memory cannot be opened or read.
std::vector<std::string> read_project_names();

}  // namespace ovik
