// The Windows program's last step alone, for the tests: starts the installer of a package as the
// program does, in the surroundings a test chooses.
//
//   installer_start_probe FORMAT TEMP_FOLDER ERROR_FILE [SYSTEM_ROOT | --no-system-root]
//
// It sets TMP (where the package is written) and SYSTEMROOT in its own environment, since Wine puts
// its own SYSTEMROOT back into every program it starts. Without a fourth argument Wine's stays.
// Exit codes: 0 comes only from the start's own exit once an installer runs; 3 when the start
// returned a failure, whose text is written to ERROR_FILE; 2 for a wrong call.

#include <windows.h>
#include <shellapi.h>

#include <fstream>
#include <string>

#include "support/stand_in_protocol.hpp"
#include "updater/installer_start.hpp"
#include "updater/windows_text.hpp"

namespace {

bool parse_format(std::wstring_view text, updater::UpdateFormat& format) {
    if (text == L"nsis") format = updater::UpdateFormat::Nsis;
    else if (text == L"wix") format = updater::UpdateFormat::Wix;
    else if (text == L"app") format = updater::UpdateFormat::App;
    else if (text == L"appimage") format = updater::UpdateFormat::AppImage;
    else return false;
    return true;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    updater::UpdateRecord record;
    if (arguments == nullptr || count < 4 || count > 5 || !parse_format(arguments[1], record.format)) return 2;
    ::SetEnvironmentVariableW(L"TMP", arguments[2]);
    if (count == 5) {
        const std::wstring_view root = arguments[4];
        ::SetEnvironmentVariableW(L"SYSTEMROOT", root == L"--no-system-root" ? nullptr : arguments[4]);
    }

    const auto started = updater::start_installer(record, updater_windows_test::probe_package);
    std::ofstream error_file(arguments[3], std::ios::binary);
    error_file << (started ? std::string("the start returned without a failure") : started.error());
    return static_cast<int>(updater_windows_test::probe_failed);
}
