#pragma once

// The files the updater's tests write into their scratch folders and read back.

#include <filesystem>
#include <string_view>

#include "test_support/files.hpp"
#include "test_support/scratch_folder.hpp"

namespace updater_test {

using ovik::testing::read_file;
using ovik::testing::ScratchFolder;

// Writes the bytes as the file `name` in the folder and returns its path.
std::filesystem::path write_in(const ScratchFolder& folder, std::string_view name, std::string_view content);

}  // namespace updater_test
