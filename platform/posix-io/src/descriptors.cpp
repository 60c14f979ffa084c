/*
 * Closes each owned descriptor at most once, with -1 marking an owner that holds none, and repeats
 * partial writes until all bytes are out or an error stops them.
 */
#include "posix_io/descriptors.hpp"

#include <unistd.h>

#include <cerrno>

namespace posix_io {

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

OwnedFd::~OwnedFd() {
    if (fd_ >= 0) ::close(fd_);
}

int OwnedFd::close() {
    const int result = ::close(fd_);
    // Forgotten even when the close fails: the number may soon belong to another file, which the
    // destructor would then close.
    fd_ = -1;
    return result == 0 ? 0 : errno;
}

int write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A write that takes nothing would be asked again for ever.
        if (n == 0) return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

}  // namespace posix_io
