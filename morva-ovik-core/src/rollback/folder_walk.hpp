#pragma once

// Finding a file inside one folder's tree without being led out of it. A path's text can say
// anything ("..", a folder that is a link to elsewhere), so the folder is known by its identity
// (device and inode) and the way down from it is walked one opened folder at a time, never following
// a link and never going up.

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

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

}  // namespace ovik
