/*
 * Decides whether two descriptors hold equal bytes: type and size are checked first, then read_at
 * fills one buffer from each file at the same offset and memcmp compares them until both files
 * end.
 */
#include "rollback/file_compare.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace ovik {
namespace {

// Fills `buffer` from `offset` unless the file ends first; returns the count read, or -1.
ssize_t read_at(int fd, char* buffer, std::size_t size, off_t offset) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, buffer + got, size - got, offset + static_cast<off_t>(got));
        if (n == 0) break;
        if (n < 0) {
            // A signal that came before any byte was read is no failure: the same position is
            // asked for again.
            if (errno == EINTR) continue;
            return -1;
        }
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

}  // namespace

bool ContentComparer::same(int a, int b) {
    struct stat sa {}, sb {};
    if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0) return false;
    if (!S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size) return false;
    if (!left_) {
        left_ = std::make_unique_for_overwrite<char[]>(piece);
        right_ = std::make_unique_for_overwrite<char[]>(piece);
    }
    for (off_t offset = 0;;) {
        const ssize_t n = read_at(a, left_.get(), piece, offset);
        const ssize_t m = read_at(b, right_.get(), piece, offset);
        // read_at comes back short only at a file's end, so unequal counts mean a file changed
        // length after the fstat.
        if (n < 0 || m < 0 || n != m) return false;
        if (n == 0) return true;
        if (std::memcmp(left_.get(), right_.get(), static_cast<std::size_t>(n)) != 0) return false;
        offset += n;
    }
}

}  // namespace ovik
