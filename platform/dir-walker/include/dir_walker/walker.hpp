#pragma once

// Recursive directory walk that follows symbolic links both at the top and below. Each real folder
// is walked once, however many links lead to it: links can fan out (two links to the next folder,
// twenty times over, are a million routes), so a folder met a second time is reported instead of
// being walked again, and every file inside it is visited once. Links to folders are entered after
// the real folders, so a folder that lies under the start folder is listed under its own path rather
// than through a link to it. Nothing throws: every problem is reported for the entry it concerns
// and the walk goes on with the next one.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <system_error>

namespace dir_walker {

struct Entry {
    std::filesystem::path path;  // the start folder as passed in, joined with the names below it
    std::size_t depth = 0;       // 0 for the start folder itself
    bool is_directory = false;   // after links are followed
    bool is_regular_file = false;
    bool is_symlink = false;     // the entry itself is a link
};

enum class ErrorKind {
    Unreadable,  // the entry or folder could not be read (error holds why)
    BrokenLink,  // a link whose target does not exist or cannot be reached
    Loop,           // a link back into a folder that is being walked (one of the entry's own parents)
    AlreadyWalked,  // a link to a folder that the walk lists elsewhere
};

struct WalkError {
    std::filesystem::path path;
    ErrorKind kind = ErrorKind::Unreadable;
    std::error_code error;
};

using EntryVisitor = std::function<void(const Entry&)>;
using ErrorVisitor = std::function<void(const WalkError&)>;

// Visits the start folder first, then everything below it that is reached without passing a link to
// a folder, each folder's entries in byte order of their names and a folder's contents right after
// the folder itself; then, in the order they were met, the links to folders not walked yet, each
// walked in the same way. Depth is not limited; the walk keeps no folder open while it descends, and
// its memory grows with the number of distinct folders, not with the number of routes to them.
void walk(const std::filesystem::path& root, const EntryVisitor& on_entry, const ErrorVisitor& on_error);

}  // namespace dir_walker
