#pragma once

// The project dialog's actions: listing, creating, switching, renaming, deleting and resetting
// projects. Names typed by the user are trimmed of Unicode white space and compared byte for byte.
// The actions that reach the project memory take the controller, whose context they reach it
// through. No action reports anything on screen. A change the project memory refuses (a name
// that is gone or taken, a row that does not exist) is no error; a memory that fails leaves the
// stored data as it was, and the dialog then acts as on a refusal, but the failure is logged.

#include <string>

#include "actions/controller.hpp"
#include "state/app_state.hpp"

namespace ovik {

// Opens the dialog afresh with the stored project names (empty when they cannot be read).
void open_project_dialog(Controller& controller);
void close_project_dialog(AppStore& store);
void set_new_project_name(AppStore& store, std::string text);
// Makes the trimmed new name current, stores the settings under it, closes the dialog and offers
// the set-up for a scanned job. A blank name does nothing.
void create_project(Controller& controller);
// Closes the dialog and makes the project current.
void switch_project(Controller& controller, const std::string& project);

void start_rename_project(AppStore& store, const std::string& project);
void set_rename_text(AppStore& store, std::string text);
void cancel_rename_project(AppStore& store);
// Renames the project named by the open rename input to the trimmed rename text.
void rename_project(Controller& controller);

void ask_delete_project(AppStore& store, const std::string& project);
void cancel_delete_project(AppStore& store);
void delete_project(Controller& controller, const std::string& project);

void ask_reset_project(AppStore& store, const std::string& project);
void cancel_reset_project(AppStore& store);
// Stores the defaults over the project's row; the current project's working settings follow.
void reset_project(Controller& controller, const std::string& project);

}  // namespace ovik
