#pragma once

// Writing a verified installer to disk, for the platforms that run one.
//
// The file is always new (created exclusively, never an existing file or a link put in its place),
// and a file that could not be written whole is removed again; a written one stays after the
// program ends. A file that cannot be made or written gives "failed to persist temporary file: "
// and the reason.
// - POSIX: readable and writable by its owner only (0600), named by us ("update-", 16 random
//   hexadecimal digits and the suffix), in a folder of the user's own (created 0700; a link or a
//   folder of another user is refused).
// - Windows: in the folder given, which must exist (the user's own temporary folder), named as
//   temporary files are there: ".tmp", six random letters or digits and the suffix. No other
//   program may open it while it is written.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace updater {

std::expected<std::filesystem::path, std::string> write_installer_file(const std::filesystem::path& folder,
                                                                       std::string_view suffix,
                                                                       std::string_view verified_bytes);

}  // namespace updater
