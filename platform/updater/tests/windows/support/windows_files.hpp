#pragma once

// Files, programs and the environment for the Windows tests: a scratch folder in the temporary
// folder, a variable set for a while, paths as UTF-8, and a program run to its end.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updater_windows_test {

// A new folder of its own in the temporary folder, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Sets a variable of this process's environment, which the programs it starts inherit, and puts
// back what was there when it goes.
class EnvironmentScope {
public:
    EnvironmentScope(std::wstring name, const std::wstring& value);
    ~EnvironmentScope();
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

    // The variable's value; nothing when it is not set.
    static std::optional<std::wstring> get(const wchar_t* name);

private:
    std::wstring name_;
    std::optional<std::wstring> previous_;
};

// The path as UTF-8 text; throws when it is not valid UTF-16.
std::string utf8(const std::filesystem::path& path);

std::string read_file(const std::filesystem::path& path);

// The names of the entries of a folder, sorted.
std::vector<std::string> names_in(const std::filesystem::path& folder);

// The folder that holds this test program, and the programs built beside it.
std::filesystem::path this_program_folder();

// Runs `program` with `arguments` and waits (at most a minute) for its exit code.
std::expected<unsigned long, std::string> run_program(const std::filesystem::path& program,
                                                      const std::vector<std::string>& arguments);

}  // namespace updater_windows_test
