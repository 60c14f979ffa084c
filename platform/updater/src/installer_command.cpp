/*
 * Builds, as text only, the commands that start a downloaded installer on Windows; nothing is run
 * here. The format is checked first, then the paths that go into PowerShell text, since a bad one
 * could change what the command does. An .exe installer gets a PowerShell command alone, an .msi
 * also a second one that calls msiexec directly.
 */
#include "updater/installer_command.hpp"

namespace updater {
namespace {

// Inside a PowerShell double-quoted string a quote ends the text, a dollar sign starts a variable
// and a backtick escapes, so C:\$x\a.exe would name another file. Such a path is refused, not
// escaped.
std::expected<void, std::string> check_quotable(const std::string& path, std::string_view what) {
    if (path.find_first_of("\"`$\r\n") != std::string::npos) {
        return std::unexpected("the " + std::string(what) + " '" + path +
                               "' holds characters that PowerShell would read as syntax");
    }
    return {};
}

std::string under_system_root(const std::optional<std::string>& system_root, std::string_view tail,
                              std::string_view fallback) {
    return system_root ? *system_root + std::string(tail) : std::string(fallback);
}

}  // namespace

std::expected<std::string, std::string> installer_suffix(UpdateFormat format) {
    switch (format) {
        case UpdateFormat::Nsis: return std::string(".exe");
        case UpdateFormat::Wix: return std::string(".msi");
        case UpdateFormat::App:
        case UpdateFormat::AppImage: break;
    }
    return std::unexpected(std::string(unsupported_format_message));
}

std::expected<InstallerLaunch, std::string> windows_installer_launch(UpdateFormat format,
                                                                     const std::string& installer_path,
                                                                     const std::optional<std::string>& system_root,
                                                                     const std::string& own_path) {
    // Used only as a gate: App and AppImage stop here, so the code below handles just Nsis and
    // Wix.
    if (auto suffix = installer_suffix(format); !suffix) return std::unexpected(suffix.error());
    if (auto checked = check_quotable(installer_path, "installer path"); !checked) {
        return std::unexpected(checked.error());
    }
    const std::string powershell =
        under_system_root(system_root, "\\System32\\WindowsPowerShell\\v1.0\\powershell.exe", "powershell.exe");

    if (format == UpdateFormat::Nsis) {
        return InstallerLaunch{{powershell,
                                {"-NoProfile", "-WindowStyle", "Hidden", "Start-Process", "\"" + installer_path + "\"",
                                 "-ArgumentList", "/P, /R"}},
                               std::nullopt};
    }

    // Only the .msi command names this program, so an Nsis launch never fails over own_path.
    if (auto checked = check_quotable(own_path, "program path"); !checked) return std::unexpected(checked.error());
    const std::string msi_path = "\"\"\"" + installer_path + "\"\"\"";
    // PowerShell reads the pieces as one script: the commas make a single argument list and the
    // semicolon ends the first Start-Process. -Wait holds back the second one, which starts
    // own_path, until msiexec has ended.
    InstallerCommand through_powershell{
        powershell,
        {"-NoProfile", "-WindowStyle", "Hidden", "Start-Process", "-Wait", "-FilePath",
         "$env:SYSTEMROOT\\System32\\msiexec.exe", "-ArgumentList", "/i,", msi_path, ", /passive, /promptrestart;",
         "Start-Process", "\"" + own_path + "\""}};
    InstallerCommand direct{under_system_root(system_root, "\\System32\\msiexec.exe", "msiexec.exe"),
                            {"/i", msi_path, "/passive", "/promptrestart"}};
    return InstallerLaunch{std::move(through_powershell), std::move(direct)};
}

}  // namespace updater
