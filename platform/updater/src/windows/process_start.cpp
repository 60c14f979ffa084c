/*
 * Quotes a command's program and arguments into one line, converts it to UTF-16 and has
 * CreateProcessW run it.
 */
#include "windows/process_start.hpp"

#include <windows.h>

#include "updater/windows_command_line.hpp"
#include "updater/windows_text.hpp"

namespace updater {

std::expected<void, std::string> start_without_window(const InstallerCommand& command) {
    const auto line = windows_command_line(command.program, command.arguments);
    if (!line) return std::unexpected(line.error());
    auto wide = to_wide(*line);  // CreateProcessW may write into its command line: this copy is ours
    if (!wide) return std::unexpected(wide.error());

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    // Without a separate application name, Windows takes the program from the first quoted token
    // of the line. Closing both returned handles afterwards does not end the new process; keeping
    // them would leak them.
    if (!::CreateProcessW(nullptr, wide->data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &startup, &started)) {
        return std::unexpected(system_error_text(::GetLastError()));
    }
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    return {};
}

}  // namespace updater
