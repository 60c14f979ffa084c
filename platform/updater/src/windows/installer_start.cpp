#include "updater/installer_start.hpp"

#include <windows.h>

#include <filesystem>
#include <optional>

#include "updater/installer_command.hpp"
#include "updater/installer_file.hpp"
#include "updater/windows_text.hpp"
#include "windows/process_start.hpp"

namespace updater {
namespace {

// Nothing when the variable is not set; an empty value names no folder either.
std::expected<std::optional<std::string>, std::string> environment_text(const wchar_t* name) {
    std::wstring value(64, L'\0');
    for (;;) {
        const DWORD length = ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) return std::optional<std::string>{};
        if (length < value.size()) {
            value.resize(length);
            break;
        }
        value.resize(length);  // the size needed, with its NUL
    }
    auto text = to_utf8(value);
    if (!text) return std::unexpected(text.error());
    return std::optional<std::string>(std::move(*text));
}

std::expected<std::filesystem::path, std::string> temporary_folder() {
    std::wstring folder(MAX_PATH + 1, L'\0');
    for (;;) {
        const DWORD length = ::GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
        if (length == 0) return std::unexpected("no temporary folder: " + system_error_text(::GetLastError()));
        if (length < folder.size()) {
            folder.resize(length);
            return std::filesystem::path(folder);
        }
        folder.resize(length);  // the size needed, with its NUL
    }
}

std::expected<std::string, std::string> own_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::unexpected("no path of this program: " + system_error_text(::GetLastError()));
        if (length < path.size()) {
            path.resize(length);
            return to_utf8(path);
        }
        path.resize(path.size() * 2);  // cut short: try again with more room
    }
}

}  // namespace

std::expected<void, std::string> start_installer(const UpdateRecord& record, std::string_view verified_bytes) {
    const auto suffix = installer_suffix(record.format);  // app and appimage end here, before any write
    if (!suffix) return std::unexpected(suffix.error());
    const auto folder = temporary_folder();
    if (!folder) return std::unexpected(folder.error());
    const auto file = write_installer_file(*folder, *suffix, verified_bytes);
    if (!file) return std::unexpected(file.error());
    const auto file_text = to_utf8(file->native());
    if (!file_text) return std::unexpected(file_text.error());
    const auto system_root = environment_text(L"SYSTEMROOT");
    if (!system_root) return std::unexpected(system_root.error());
    const auto self = own_path();
    if (!self) return std::unexpected(self.error());

    const auto launch = windows_installer_launch(record.format, *file_text, *system_root, *self);
    if (!launch) return std::unexpected(launch.error());
    if (!start_without_window(launch->command)) {
        // An .msi can still be installed without PowerShell, though the program is then not
        // started again; when that start fails too, the user must hear of it, not see us vanish.
        if (!launch->fallback || !start_without_window(*launch->fallback)) {
            return std::unexpected(std::string(installer_failed_message));
        }
    }
    // The installer replaces this program's files: end at once, every thread with it, and run no
    // destructor or exit handler that could still touch them.
    ::ExitProcess(0);
}

}  // namespace updater
