/*
 * Gives random access to the bytes of a regular file or of a block of memory. Both read_at
 * functions fill the buffer as far as the data reaches and return the count, so a short count
 * means the end was met and is no error. No position is kept between calls.
 */
#include "mxf_regxml/readers.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "posix_io/errno_text.hpp"

namespace mxf_regxml {

std::expected<FileReader, std::string> FileReader::open(const std::string& path) {
    // Without blocking: opening a FIFO would otherwise wait for a writer before fstat could refuse it.
    // Reads of a regular file are not changed by it.
    posix_io::OwnedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.is_open()) return std::unexpected(posix_io::errno_text(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return std::unexpected(posix_io::errno_text(errno));
    if (!S_ISREG(st.st_mode)) return std::unexpected(std::string("not a regular file"));
    return FileReader(std::move(fd), static_cast<std::uint64_t>(st.st_size));
}

std::expected<std::size_t, std::string> FileReader::read_at(std::uint64_t offset, std::span<std::uint8_t> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        // pread may return less than was asked, so each round requests the rest: after 100 of 4096
        // bytes, 3996 more from offset + 100.
        ssize_t got = ::pread(fd_.get(), buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(posix_io::errno_text(errno));
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::expected<std::size_t, std::string> MemoryReader::read_at(std::uint64_t offset, std::span<std::uint8_t> buffer) {
    // Also keeps the subtraction below from wrapping for an offset past the end.
    if (offset >= bytes_.size()) return std::size_t{0};
    std::size_t count = std::min<std::uint64_t>(buffer.size(), bytes_.size() - offset);
    std::memcpy(buffer.data(), bytes_.data() + offset, count);
    return count;
}

}  // namespace mxf_regxml
