#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "test_support/files.hpp"
#include "test_support/scratch_folder.hpp"

namespace updater_test {

using ovik::testing::read_file;
using ovik::testing::ScratchFolder;

// Writes the bytes as the file `name` in the folder and returns its path.
std::filesystem::path write_in(const ScratchFolder& folder, std::string_view name, std::string_view content);

// Runs a shell command line made of our own quoted paths; true when it exits with 0.
bool run_quietly(const std::string& command);

// The path in single quotes for a shell.
std::string shell_quoted(const std::filesystem::path& path);

std::string to_base64(std::string_view bytes);

}  // namespace updater_test
