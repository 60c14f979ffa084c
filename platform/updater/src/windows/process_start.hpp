#pragma once

// Starting a program on Windows and leaving it to run: no console window, no handles passed on,
// and nothing waited for.

#include <expected>
#include <string>

#include "updater/installer_command.hpp"

namespace updater {

// Starts `command`. A bare program name is looked for as Windows looks for one; a path is taken
// as it is. The message says why the program could not be started.
std::expected<void, std::string> start_without_window(const InstallerCommand& command);

}  // namespace updater
