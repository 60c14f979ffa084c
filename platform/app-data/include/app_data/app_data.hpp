#pragma once

// The per-user application data folder.
//
// Where the roaming application data folder of Windows is named (APPDATA), that folder is used.
// Elsewhere the XDG base directory rules give the folder: $XDG_DATA_HOME when it holds an absolute
// path, else $HOME/.local/share.

#include <filesystem>
#include <optional>

namespace app_data {

enum class FolderSource {
    Appdata,        // the APPDATA variable
    XdgDataHome,    // the XDG_DATA_HOME variable
    HomeLocalShare  // $HOME/.local/share
};

struct UserDataFolder {
    std::filesystem::path path;
    FolderSource source;
};

// The per-user application data folder, or nothing when no variable names one. Reads the
// environment on every call; an empty variable counts as unset.
std::optional<UserDataFolder> user_data_folder();

// The folder that APPDATA names, or nothing when it is unset or empty.
std::optional<std::filesystem::path> appdata_folder();

}  // namespace app_data
