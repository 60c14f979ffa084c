#include "support/windows_files.hpp"

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "updater/windows_command_line.hpp"
#include "updater/windows_text.hpp"

namespace updater_windows_test {

ScratchFolder::ScratchFolder() {
    const auto base = std::filesystem::temp_directory_path();
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = base / ("ovik-test-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(counter++));
        if (std::filesystem::create_directory(path_)) return;
    }
    throw std::runtime_error("no new scratch folder in " + utf8(base));
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;  // a destructor has no one to tell; the prefix is thrown away anyway
    std::filesystem::remove_all(path_, ignored);
}

EnvironmentScope::EnvironmentScope(std::wstring name, const std::wstring& value)
    : name_(std::move(name)), previous_(get(name_.c_str())) {
    if (!::SetEnvironmentVariableW(name_.c_str(), value.c_str())) throw std::runtime_error("cannot set a variable");
}

EnvironmentScope::~EnvironmentScope() {
    ::SetEnvironmentVariableW(name_.c_str(), previous_ ? previous_->c_str() : nullptr);
}

std::optional<std::wstring> EnvironmentScope::get(const wchar_t* name) {
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring value(size, L'\0');
    value.resize(::GetEnvironmentVariableW(name, value.data(), size));
    return value;
}

std::string utf8(const std::filesystem::path& path) {
    auto text = updater::to_utf8(path.native());
    if (!text) throw std::runtime_error(text.error());
    return *text;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + utf8(path));
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(utf8(entry.path().filename()));
    std::ranges::sort(names);
    return names;
}

std::filesystem::path this_program_folder() {
    std::wstring path(32'768, L'\0');
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size()) throw std::runtime_error("no path of this test program");
    path.resize(length);
    return std::filesystem::path(path).parent_path();
}

std::expected<unsigned long, std::string> run_program(const std::filesystem::path& program,
                                                      const std::vector<std::string>& arguments) {
    const auto line = updater::windows_command_line(utf8(program), arguments);
    if (!line) return std::unexpected(line.error());
    auto wide = updater::to_wide(*line);
    if (!wide) return std::unexpected(wide.error());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(nullptr, wide->data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
        return std::unexpected("cannot start " + utf8(program) + ": " + updater::system_error_text(::GetLastError()));
    }
    ::CloseHandle(started.hThread);
    const DWORD waited = ::WaitForSingleObject(started.hProcess, 60'000);
    DWORD exit_code = 0;
    const bool ended = waited == WAIT_OBJECT_0 && ::GetExitCodeProcess(started.hProcess, &exit_code);
    if (!ended) ::TerminateProcess(started.hProcess, 1);
    ::CloseHandle(started.hProcess);
    if (!ended) return std::unexpected(utf8(program) + " did not end within a minute");
    return exit_code;
}

}  // namespace updater_windows_test
