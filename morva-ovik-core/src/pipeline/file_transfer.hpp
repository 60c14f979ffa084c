#pragma once

// The two file-system steps of a run, never replacing an existing target. Both return 0 or an errno
// value.

#include <filesystem>

namespace ovik {

// Renames within one file system; refuses an existing target (EEXIST) and another volume (EXDEV).
int move_no_replace(const std::filesystem::path& source, const std::filesystem::path& target);

// Copies the file's bytes into a newly created target (permissions and times taken from the source);
// refuses an existing target (EEXIST); removes the target again when the copy fails part-way.
int copy_no_replace(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace ovik
