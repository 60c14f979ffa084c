#pragma once

// The two file-system steps of a run, never replacing an existing target. Both return 0 or an errno
// value.

#include <filesystem>

namespace ovik {

// Renames within one file system; refuses an existing target (EEXIST) and another volume (EXDEV).
int move_no_replace(const std::filesystem::path& source, const std::filesystem::path& target);
// The same with each name taken in an opened folder (or AT_FDCWD), so that the rename acts in the
// folders that were opened, whatever their paths lead to by then.
int move_no_replace_at(int source_folder, const char* source, int target_folder, const char* target);

// Copies the file's bytes (permissions and times taken from the source) into a hidden partial copy
// beside the target, flushes it to disk and only then gives it the target's name, without replacing:
// an existing target is refused (EEXIST). A copy that fails removes its partial file; one cut off by
// a crash leaves only the partial file, which the next run into the folder removes. Each name is
// taken in an opened folder (the source's may be AT_FDCWD): the partial copy is made, and named, in
// the target's.
int copy_no_replace_at(int source_folder, const char* source, int target_folder, const char* target);

}  // namespace ovik
