#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace updater_test {

// A new empty folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(std::string_view name, std::string_view content) const;

private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);

// Runs a shell command line made of our own quoted paths; true when it exits with 0.
bool run_quietly(const std::string& command);

// The path in single quotes for a shell.
std::string shell_quoted(const std::filesystem::path& path);

std::string to_base64(std::string_view bytes);

}  // namespace updater_test
