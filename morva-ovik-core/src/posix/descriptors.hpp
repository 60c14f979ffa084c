#pragma once

// Small helpers over POSIX file descriptors: the owner and the write every layer shares
// (posix_io/descriptors.hpp), under the core's namespace, and a file's identity.

#include <sys/stat.h>
#include <unistd.h>

#include "posix_io/descriptors.hpp"

namespace ovik {

using posix_io::OwnedFd;
using posix_io::write_all;

// True when both describe one file: the same device and inode, whatever the paths that led there.
inline bool same_identity(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True for a regular file of this user's with no other name: the only kind of file found under one of
// the program's own names (a leftover of a cut-off write, a copy set aside) that the program may
// delete. A hard link planted under such a name could be any file of the user's; another user's file
// is none the program made.
inline bool ours_alone(const struct stat& file) {
    return S_ISREG(file.st_mode) && file.st_nlink == 1 && file.st_uid == ::geteuid();
}

}  // namespace ovik
