#pragma once

// Finding a file inside one folder's tree without being led out of it. A path's text can say
// anything ("..", a folder that is a link to elsewhere), so the folder is known by its identity
// (device and inode) and the way down from it is walked one opened folder at a time, never following
// a link and never going up.

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

namespace ovik {

// An open descriptor, closed with its owner.
class OwnedFd {
public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : fd_(fd) {}
    OwnedFd(OwnedFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    OwnedFd& operator=(OwnedFd&& other) noexcept;
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd();

    int get() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The folder a path names, opened (links in its own path are followed: it is the folder the user or
// the run chose), with its identity. Nothing when it cannot be opened as a folder.
struct OpenedFolder {
    OwnedFd fd;
    struct stat identity {};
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
