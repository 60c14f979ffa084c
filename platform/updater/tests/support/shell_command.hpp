#pragma once

// The command lines by which the tests' helpers run openssl and minisign.

#include <filesystem>
#include <string>

namespace updater_test {

// Runs a shell command line made of our own quoted paths; true when it exits with 0.
bool run_quietly(const std::string& command);

// The path in single quotes for a shell.
std::string shell_quoted(const std::filesystem::path& path);

}  // namespace updater_test
