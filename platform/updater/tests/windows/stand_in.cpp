// A stand-in for powershell.exe or msiexec.exe in the Windows tests, built under both names: it
// records the path it was started from and the arguments it got, split from its command line as
// Windows splits one, and signals the test (support/stand_in_protocol.hpp). It runs nothing.

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "support/stand_in_protocol.hpp"
#include "support/windows_files.hpp"
#include "updater/windows_text.hpp"

namespace {

bool append(std::string& record, std::wstring_view text) {
    const auto utf8 = updater::to_utf8(text);
    if (!utf8) return false;
    record += *utf8;
    record += '\0';
    return true;
}

}  // namespace

int main() {
    using namespace updater_windows_test;
    const auto log = EnvironmentScope::get(stand_in_log_variable);
    const auto done = EnvironmentScope::get(stand_in_done_variable);
    if (!log || !done) return 2;

    std::wstring self(32'768, L'\0');
    self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    std::string record;
    if (!append(record, self)) return 1;
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (arguments == nullptr) return 1;
    for (int i = 1; i < count; ++i) {
        if (!append(record, arguments[i])) return 1;
    }
    ::LocalFree(arguments);

    // A second call finds the log there and fails: each test expects one.
    const HANDLE file = ::CreateFileW(log->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    const bool whole = ::WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr) &&
                       written == record.size();
    ::CloseHandle(file);
    if (!whole) return 1;

    const HANDLE event = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, done->c_str());
    if (event == nullptr) return 1;
    ::SetEvent(event);
    ::CloseHandle(event);
    return 0;
}
