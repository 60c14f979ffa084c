#pragma once

// Recursive directory walk that follows symbolic links both at the top and below. A link that leads
// back into a folder that is being walked (an ancestor of the entry) is reported as a loop instead
// of being descended into, so the walk always ends. Nothing throws: every problem is reported for
// the entry it concerns and the walk goes on with the next one.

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
    Loop,        // a link back into a folder that is being walked
};

struct WalkError {
    std::filesystem::path path;
    ErrorKind kind = ErrorKind::Unreadable;
    std::error_code error;
};

using EntryVisitor = std::function<void(const Entry&)>;
using ErrorVisitor = std::function<void(const WalkError&)>;

// Visits the start folder first, then everything below it; each folder's entries are visited in
// byte order of their names, a folder's contents right after the folder itself. Depth is not
// limited; the walk keeps no folder open while it descends.
void walk(const std::filesystem::path& root, const EntryVisitor& on_entry, const ErrorVisitor& on_error);

}  // namespace dir_walker
