#pragma once

// Finding a file inside one folder's tree without being led out of it. A path's text can say
// anything ("..", a folder that is a link to elsewhere), so the folder is known by its identity
// (device and inode) and the way down from it is walked one opened folder at a time, never following
// a link and never going up.

#include <sys/stat.h>

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core_error.hpp"
#include "posix/descriptors.hpp"

namespace ovik {

// The folder a path names, opened (links in its own path are followed: it is the folder the user or
// the run chose), with its identity. Nothing when it cannot be opened as a folder.
struct OpenedFolder {
    OwnedFd fd;
    struct stat identity {};
    std::filesystem::path path;  // as it was given
};
std::optional<OpenedFolder> open_folder(const std::filesystem::path& folder);
// The same, failing with the system's reason (Io) when the path names no folder that can be opened.
// An operation on a folder's history holds the folder this way from its first step to its last and
// acts relative to it: its path is never resolved again, so a folder swapped for a link meanwhile
// changes nothing outside.
CoreResult<OpenedFolder> hold_folder(const std::filesystem::path& folder);

// Where a path's last component lives: its folder, opened, and the component's name.
struct PlaceInFolder {
    OwnedFd parent;
    std::string name;
};

// Finds `path` in `root`'s tree: some leading part of the path's folder must be `root` itself (by
// identity), and the rest is walked down from `root` component by component, each opened without
// following links; "..", or a component that is a link or no folder, ends the walk. Nothing when the
// path does not lie in the tree that way.
std::optional<PlaceInFolder> place_below(const OpenedFolder& root, const std::filesystem::path& path);

// Whether the path's text puts it in `root`'s tree: the root's path as it was given, component by
// component, then at least the path's own name. A run acts on such a path through the folder it
// holds (reach_below), never through the text again.
bool written_below(const OpenedFolder& root, const std::filesystem::path& path);
// The place of a path that is written below `root`, walked down from root's descriptor without
// following a link or going up; the errno value of the step that failed when it cannot be reached
// that way (ELOOP for a link, ENOTDIR for no folder).
std::expected<PlaceInFolder, int> reach_below(const OpenedFolder& root, const std::filesystem::path& path);

// Hands each name in the opened folder (but "." and "..") to `each`, through a descriptor of its own
// opened on the folder itself, so that the held descriptor's place is never moved and the folder's
// path is not read again. Returns 0, or the errno value of the open or a read that failed.
int list_folder(int folder, const std::function<void(const char* name)>& each);

}  // namespace ovik
