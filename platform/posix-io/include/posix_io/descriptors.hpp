#pragma once

// POSIX file descriptors for every layer: an owner that closes, and a write that writes everything.
// The core's histories and copies, the updater's installer file and the converter's file reader
// hold their descriptors through these.

#include <string_view>

namespace posix_io {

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
    // Hands the descriptor over to the caller, who closes it; this owner then holds none.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

// Writes all of `bytes` to `fd`, going on after short writes and interruptions; returns 0 or the
// errno value of the write that failed (EIO for a write that wrote nothing).
int write_all(int fd, std::string_view bytes);

}  // namespace posix_io
