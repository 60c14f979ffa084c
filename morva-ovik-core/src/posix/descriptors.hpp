#pragma once

// Small helpers over POSIX file descriptors: the owner and the write every layer shares
// (posix_io/descriptors.hpp), under the core's namespace, and a file's identity.

#include <sys/stat.h>

#include "posix_io/descriptors.hpp"

namespace ovik {

using posix_io::OwnedFd;
using posix_io::write_all;

// True when both describe one file: the same device and inode, whatever the paths that led there.
inline bool same_identity(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace ovik
