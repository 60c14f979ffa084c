#include "rollback/history_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "pipeline/path_text.hpp"
#include "posix/system_errors.hpp"

namespace ovik {

struct HistoryLock::Slot {
    std::pair<dev_t, ino_t> identity;
    std::condition_variable free;
    std::thread::id owner;
    int depth = 0;  // how many HistoryLocks the owner holds
    int users = 0;  // holders and waiters; the slot goes away at 0
    int fd = -1;    // the lock file, holding the advisory lock while depth > 0
};

namespace {

std::mutex registry_mutex;
std::map<std::pair<dev_t, ino_t>, HistoryLock::Slot*>& registry() {
    static std::map<std::pair<dev_t, ino_t>, HistoryLock::Slot*> slots;
    return slots;
}

int system_open(int folder, const char* name, int flags, mode_t mode) { return ::openat(folder, name, flags, mode); }

// Readable by everyone; writable by whoever may write the folder.
mode_t lock_file_mode(const OpenedFolder& folder) { return 0644 | (folder.identity.st_mode & 0022); }

// Makes the lock file with its mode set before it has a name, so that no other user's instance
// finds it under the umask's narrower mode: -1 with errno set when it cannot be made that way (the
// file system has no unnamed files), EEXIST when another instance made it first.
int make_lock_file_whole(const OpenedFolder& folder, mode_t mode, LockFileOpener open_file) {
    const int fd = open_file(folder.fd.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    ::fchmod(fd, mode);  // the file was made just now, by us
    const std::string unnamed = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, unnamed.c_str(), folder.fd.get(), history_lock_file_name, AT_SYMLINK_FOLLOW) == 0) return fd;
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
}

CoreError lock_file_error(const std::filesystem::path& lock_file, const std::string& what) {
    return CoreError::io(fmt::format("the lock file {} {}; no run or rollback can start in its folder until every user "
                                     "of the folder can open it (its owner may remove it)",
                                     display_path(lock_file), what));
}

CoreResult<int> take_file_lock(const OpenedFolder& folder) {
    auto fd = open_lock_file(folder, system_open);
    if (!fd) return fd;
    while (::flock(*fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(*fd);
        return std::unexpected(lock_file_error(folder.path / history_lock_file_name,
                                               "cannot be locked: " + errno_text(error)));
    }
    return fd;
}

}  // namespace

CoreResult<int> open_lock_file(const OpenedFolder& folder, LockFileOpener open_file) {
    const std::filesystem::path lock_file = folder.path / history_lock_file_name;
    const int at = folder.fd.get();
    // Twice at most: a lock file that another instance makes between our two tries is opened then.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A file that another user made may be readable only: flock needs no write access, and every
        // instance must lock this same file. O_NONBLOCK: a FIFO of that name must not keep the
        // opener waiting.
        int fd = open_file(at, history_lock_file_name, O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0);
        if (fd < 0 && errno != ENOENT) {
            fd = open_file(at, history_lock_file_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0);
        }
        if (fd >= 0) {
            struct stat info {};
            if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
                ::close(fd);
                return std::unexpected(lock_file_error(lock_file, "is not a regular file"));
            }
            // Another name for the same file (a hard link planted in a shared folder) makes it some
            // other file of somebody's: locking it would tie this folder to wherever that file lives.
            if (info.st_nlink != 1) {
                ::close(fd);
                return std::unexpected(lock_file_error(lock_file, "has other names (hard links)"));
            }
            // Whoever made it, its mode stays as it is: only read access is needed to lock it.
            return fd;
        }
        if (errno != ENOENT) {
            return std::unexpected(lock_file_error(lock_file, "cannot be opened: " + errno_text(errno)));
        }

        const mode_t mode = lock_file_mode(folder);
        fd = make_lock_file_whole(folder, mode, open_file);
        if (fd >= 0) return fd;
        if (errno == EEXIST) continue;
        // No unnamed files here (FAT, some network file systems): made under its name, then given
        // its mode.
        fd = open_file(at, history_lock_file_name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            ::fchmod(fd, mode);  // ours, made just now; a file system without permission bits refuses
            return fd;
        }
        if (errno == EEXIST) continue;
        return std::unexpected(CoreError::io(fmt::format(
            "the lock file {} cannot be made: {}; make sure you may write its folder, or process into another folder",
            display_path(lock_file), errno_text(errno))));
    }
    return std::unexpected(lock_file_error(lock_file, "keeps changing"));
}

HistoryLock::HistoryLock(HistoryLock&& other) noexcept : slot_(std::exchange(other.slot_, nullptr)) {}

HistoryLock& HistoryLock::operator=(HistoryLock&& other) noexcept {
    if (this != &other) {
        release();
        slot_ = std::exchange(other.slot_, nullptr);
    }
    return *this;
}

HistoryLock::~HistoryLock() { release(); }

void HistoryLock::release() noexcept {
    if (slot_ == nullptr) return;
    Slot* slot = std::exchange(slot_, nullptr);
    std::lock_guard guard(registry_mutex);
    if (--slot->depth == 0) {
        ::close(slot->fd);  // releases the advisory lock
        slot->fd = -1;
        slot->owner = {};
        slot->free.notify_all();
    }
    if (--slot->users == 0) {
        registry().erase(slot->identity);
        delete slot;
    }
}

CoreResult<HistoryLock> lock_history(const OpenedFolder& folder) {
    const std::pair<dev_t, ino_t> identity{folder.identity.st_dev, folder.identity.st_ino};
    const std::thread::id me = std::this_thread::get_id();

    std::unique_lock guard(registry_mutex);
    using Slot = HistoryLock::Slot;
    Slot*& entry = registry()[identity];
    if (entry == nullptr) entry = new Slot{identity};
    Slot* slot = entry;
    ++slot->users;
    if (slot->depth > 0 && slot->owner == me) {
        ++slot->depth;
        return HistoryLock(slot);
    }
    slot->free.wait(guard, [&] { return slot->depth == 0; });
    slot->owner = me;
    slot->depth = 1;
    guard.unlock();

    // Only this thread can reach the slot's file lock now; other threads wait on depth.
    const auto fd = take_file_lock(folder);
    if (!fd) {
        HistoryLock(slot).release();  // gives the slot back and wakes the next waiter
        return std::unexpected(fd.error());
    }
    guard.lock();
    slot->fd = *fd;
    return HistoryLock(slot);
}

CoreResult<HistoryLock> lock_history(const std::filesystem::path& folder) {
    auto held = hold_folder(folder);
    if (!held) return std::unexpected(held.error());
    return lock_history(*held);
}

}  // namespace ovik
