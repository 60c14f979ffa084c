#pragma once

// One Windows command line from a program and its arguments. Windows hands a started program one
// line of text, which the program splits again (CommandLineToArgvW and the C runtime agree on the
// rules); this quotes each argument so that the split gives back exactly the arguments given:
// spaces, tabs, double quotes and backslashes before quotes included. Pure, so it is checked on
// every platform; the Windows tests check it against the system's own splitting.

#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace updater {

// The program comes first, between double quotes, which Windows reads without escapes: a program
// holding a double quote, or any text holding a NUL, cannot be passed and is refused.
std::expected<std::string, std::string> windows_command_line(std::string_view program,
                                                             std::span<const std::string> arguments);

}  // namespace updater
