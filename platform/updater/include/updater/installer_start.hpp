#pragma once

// Starting a verified package's installer on the platform the program runs on.
//
// Only the Windows program installs its own updates. There the package is written to a new file in
// the user's temporary folder (an .exe for nsis, an .msi for wix) and started through PowerShell
// without a console window (windows_installer_launch holds the commands); once the command runs,
// the program ends at once with exit code 0. Everywhere else the start is refused with "Unsupported
// update format for the current target" before anything is written or run: a Linux install comes
// from the system's package manager, not from a download of ours.

#include <expected>
#include <string>
#include <string_view>

#include "updater/update_record.hpp"

namespace updater {

// Starts the installer of `record`'s package from its verified bytes. Where an installer is
// started, the program ends; where this returns, it returns the failure.
std::expected<void, std::string> start_installer(const UpdateRecord& record, std::string_view verified_bytes);

}  // namespace updater
