#pragma once

// Writing a verified installer to disk, for the platforms that run one.
//
// The file is new (created exclusively, never an existing file or a link put in its place), readable
// and writable by its owner only (0600), named by us ("update-", 16 random hexadecimal digits and the
// suffix), in a folder of the user's own (created 0700; a link or a folder of another user is
// refused). A file that could not be written whole is removed again.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace updater {

std::expected<std::filesystem::path, std::string> write_installer_file(const std::filesystem::path& folder,
                                                                       std::string_view suffix,
                                                                       std::string_view verified_bytes);

}  // namespace updater
