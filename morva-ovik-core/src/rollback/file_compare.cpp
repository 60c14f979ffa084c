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
            if (errno == EINTR) continue;
            return -1;
        }
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

}  // namespace

bool same_content(int a, int b) {
    struct stat sa {}, sb {};
    if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0) return false;
    if (!S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size) return false;
    constexpr std::size_t chunk = std::size_t{1} << 20;
    const auto left = std::make_unique<char[]>(chunk);
    const auto right = std::make_unique<char[]>(chunk);
    for (off_t offset = 0;;) {
        const ssize_t n = read_at(a, left.get(), chunk, offset);
        const ssize_t m = read_at(b, right.get(), chunk, offset);
        if (n < 0 || m < 0 || n != m) return false;
        if (n == 0) return true;
        if (std::memcmp(left.get(), right.get(), static_cast<std::size_t>(n)) != 0) return false;
        offset += n;
    }
}

}  // namespace ovik
