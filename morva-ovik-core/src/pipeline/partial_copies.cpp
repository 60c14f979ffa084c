#include "pipeline/partial_copies.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>

#include "posix/descriptors.hpp"
#include "posix/folder_walk.hpp"

namespace ovik {
namespace {

constexpr std::string_view prefix = ".ovik-partial-";
constexpr std::string_view suffix = ".tmp";
constexpr std::size_t random_length = 6;
constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool is_letter_or_digit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string random_file_name(std::string_view head, std::string_view tail) {
    unsigned char bytes[random_length];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // No entropy yet (early boot): uniqueness is all the name needs, and the caller's exclusive
        // create or no-replace rename guards it.
        static std::atomic<std::uint64_t> counter{0};
        std::uint64_t mix = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                            (static_cast<std::uint64_t>(::getpid()) << 40) ^ (++counter * 0x9E3779B97F4A7C15u);
        for (unsigned char& byte : bytes) {
            mix = mix * 6364136223846793005u + 1442695040888963407u;
            byte = static_cast<unsigned char>(mix >> 56);
        }
    }
    std::string name(head);
    for (unsigned char byte : bytes) name += alphabet[byte % alphabet.size()];
    name += tail;
    return name;
}

namespace {

// Removes one leftover when it is a regular file of ours with one name that nobody holds locked;
// true when removed.
bool remove_if_abandoned(int folder_fd, const char* name) {
    struct stat listed {};
    // Only a regular file is opened at all: opening a device or a FIFO can have effects of its own.
    if (::fstatat(folder_fd, name, &listed, AT_SYMLINK_NOFOLLOW) != 0 || !ours_alone(listed)) return false;
    // Closing the descriptor releases the lock taken here.
    const OwnedFd fd(::openat(folder_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.is_open()) return false;
    struct stat opened {}, now {};
    // The lock is held by a copy still writing this file; a file system without flock keeps it too.
    return ::fstat(fd.get(), &opened) == 0 && same_identity(opened, listed) &&
           ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && ::fstatat(folder_fd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
           same_identity(now, opened) && ::unlinkat(folder_fd, name, 0) == 0;
}

}  // namespace

bool is_partial_copy_name(std::string_view name) {
    if (name.size() != prefix.size() + random_length + suffix.size()) return false;
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
    for (char c : name.substr(prefix.size(), random_length)) {
        if (!is_letter_or_digit(c)) return false;
    }
    return true;
}

int create_partial_copy(int folder, mode_t mode, std::string& made) {
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string candidate = random_file_name(prefix, suffix);
        const int fd = ::openat(folder, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        // Lock it before writing a byte. A cleaner that came between the creation and the lock has
        // removed the name, and the file now has none: start again under a new one. Where the file
        // system offers no flock the copy goes on unlocked, and the cleaner, unable to lock either,
        // leaves the file alone.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat info {};
        if (::fstat(fd, &info) == 0 && info.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        made = std::move(candidate);
        return fd;
    }
    errno = EEXIST;
    return -1;
}

int remove_partial_copies(int folder) {
    int removed = 0;
    list_folder(folder, [&](const char* name) {
        if (is_partial_copy_name(name) && remove_if_abandoned(folder, name)) ++removed;
    });
    return removed;
}

}  // namespace ovik
