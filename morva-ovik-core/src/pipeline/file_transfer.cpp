#include "pipeline/file_transfer.hpp"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "pipeline/partial_copies.hpp"
#include "pipeline/path_text.hpp"
#include "posix/descriptors.hpp"

namespace ovik {
namespace {

bool lacks_support(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

bool no_hard_links(int error) { return error == EPERM || lacks_support(error); }

// Moves the bytes from the current offset of `in` to the end; returns 0 or an errno value.
int copy_bytes(int in, int out) {
    constexpr std::size_t chunk = std::size_t{1} << 30;
    bool try_copy_range = true;
    bool try_sendfile = true;
    for (;;) {
        if (try_copy_range) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, chunk, 0);
            if (n > 0) continue;
            if (n == 0) return 0;
            if (errno == EINTR) continue;
            if (!(lacks_support(errno) || errno == EXDEV || errno == EBADF)) return errno;
            try_copy_range = false;
        }
        if (try_sendfile) {
            const ssize_t n = ::sendfile(out, in, nullptr, chunk);
            if (n > 0) continue;
            if (n == 0) return 0;
            if (errno == EINTR) continue;
            if (!lacks_support(errno)) return errno;
            try_sendfile = false;
        }
        std::vector<char> buffer(std::size_t{1} << 20);
        for (;;) {
            const ssize_t n = ::read(in, buffer.data(), buffer.size());
            if (n == 0) return 0;
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            const int error = write_all(out, {buffer.data(), static_cast<std::size_t>(n)});
            if (error != 0) return error;
        }
    }
}

}  // namespace

int move_no_replace_at(int source_folder, const char* source, int target_folder, const char* target) {
    if (::renameat2(source_folder, source, target_folder, target, RENAME_NOREPLACE) == 0) return 0;
    if (!lacks_support(errno)) return errno;
    // The file system cannot rename without replacing: a hard link fails on an existing target.
    if (::linkat(source_folder, source, target_folder, target, 0) == 0) {
        if (::unlinkat(source_folder, source, 0) == 0) return 0;
        const int error = errno;
        ::unlinkat(target_folder, target, 0);
        return error;
    }
    if (!no_hard_links(errno)) return errno;
    // Neither (some FUSE and network file systems): test, then rename. A target that appears in
    // between is the one case left unguarded.
    struct stat info {};
    if (::fstatat(target_folder, target, &info, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return ::renameat(source_folder, source, target_folder, target) == 0 ? 0 : errno;
}

int move_no_replace(const std::filesystem::path& source, const std::filesystem::path& target) {
    return move_no_replace_at(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str());
}

int copy_no_replace_at(int source_folder, const char* source, int target_folder, const char* target) {
    OwnedFd in(::openat(source_folder, source, O_RDONLY | O_CLOEXEC));
    if (!in.is_open()) return errno;
    struct stat info {};
    if (::fstat(in.get(), &info) != 0) return errno;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) return EINVAL;
    // A taken name is refused before any byte is copied; the final rename refuses it again, for a
    // file that appears in the meantime.
    struct stat existing {};
    if (::fstatat(target_folder, target, &existing, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    if (errno != ENOENT) return errno;

    std::string partial;
    OwnedFd out(create_partial_copy(target_folder, info.st_mode & 0777, partial));
    if (!out.is_open()) return errno;  // nothing created
    int error = copy_bytes(in.get(), out.get());
    if (error == 0) {
        const timespec times[2] = {info.st_atim, info.st_mtim};
        ::futimens(out.get(), times);  // keeping the source's times is a courtesy, not a requirement
        // On disk before it gets its name: after a crash the name holds the whole file or nothing.
        if (::fsync(out.get()) != 0) error = errno;
    }
    if (error == 0) error = move_no_replace_at(target_folder, partial.c_str(), target_folder, target);
    // The lock goes with the descriptor, after the rename: the file is never unlocked under the
    // partial name while it is still ours.
    const int closed = out.close();
    if (error == 0 && closed != 0) {
        // A delayed write error after the rename: the named file may be incomplete, and it is ours.
        ::unlinkat(target_folder, target, 0);
        return closed;
    }
    if (error != 0) ::unlinkat(target_folder, partial.c_str(), 0);  // the file is ours: O_EXCL created it
    return error;
}

}  // namespace ovik
