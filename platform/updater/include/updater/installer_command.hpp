#pragma once

// The commands that start a Windows installer, as data: a pure function of the package format, the
// installer's path, the SYSTEMROOT folder and the running program's own path, so that they can be
// checked anywhere. Starting them is the platform's job.
//
// "nsis": PowerShell starts the installer with "/P, /R" and returns at once.
// "wix": PowerShell waits for a passive msiexec install and then starts the program again; where
// PowerShell cannot be started, msiexec is started directly.
//
// The paths are put between double quotes inside PowerShell command text, where '"', '`' and '$'
// would be read as syntax: a path holding one of them is refused rather than run as something else.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "updater/update_format.hpp"

namespace updater {

struct InstallerCommand {
    std::string program;
    std::vector<std::string> arguments;

    bool operator==(const InstallerCommand&) const = default;
};

struct InstallerLaunch {
    InstallerCommand command;
    std::optional<InstallerCommand> fallback;  // started when `command` cannot be

    bool operator==(const InstallerLaunch&) const = default;
};

inline constexpr std::string_view unsupported_format_message = "Unsupported update format for the current target";
inline constexpr std::string_view installer_failed_message = "installer failed to start";

// The file suffix of an installer of this format: ".exe" for nsis, ".msi" for wix.
std::expected<std::string, std::string> installer_suffix(UpdateFormat format);

std::expected<InstallerLaunch, std::string> windows_installer_launch(UpdateFormat format,
                                                                     const std::string& installer_path,
                                                                     const std::optional<std::string>& system_root,
                                                                     const std::string& own_path);

}  // namespace updater
