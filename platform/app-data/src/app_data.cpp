#include "app_data/app_data.hpp"

#include <cstdlib>
#include <string_view>

namespace app_data {
namespace {

// The value of an environment variable; an unset or empty variable gives nothing.
std::optional<std::filesystem::path> variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || std::string_view(value).empty()) return std::nullopt;
    return std::filesystem::path(value);
}

}  // namespace

std::optional<std::filesystem::path> appdata_folder() { return variable("APPDATA"); }

std::optional<UserDataFolder> user_data_folder() {
    if (auto appdata = appdata_folder()) return UserDataFolder{std::move(*appdata), FolderSource::Appdata};
    // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
    if (auto xdg = variable("XDG_DATA_HOME"); xdg && xdg->is_absolute()) {
        return UserDataFolder{std::move(*xdg), FolderSource::XdgDataHome};
    }
    if (auto home = variable("HOME")) {
        return UserDataFolder{*home / ".local" / "share", FolderSource::HomeLocalShare};
    }
    return std::nullopt;
}

}  // namespace app_data
