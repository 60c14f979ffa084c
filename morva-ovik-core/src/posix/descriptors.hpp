#pragma once

// Small helpers over POSIX file descriptors: an owner that closes, a write that writes everything,
// and a file's identity.

#include <sys/stat.h>

#include <string_view>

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
    // Closes now and returns 0 or the close's own errno value: a file system may report a write
    // error only here, so a writer that must know its bytes arrived asks.
    int close();

private:
    int fd_ = -1;
};

// Writes all of `bytes` to `fd`, going on after short writes and interruptions; returns 0 or the
// errno value of the write that failed.
int write_all(int fd, std::string_view bytes);

// True when both describe one file: the same device and inode, whatever the paths that led there.
inline bool same_identity(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace ovik
