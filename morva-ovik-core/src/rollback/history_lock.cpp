#include "rollback/history_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace ovik {

struct HistoryLock::Slot {
    std::pair<dev_t, ino_t> identity;
    std::condition_variable free;
    std::thread::id owner;
    int depth = 0;  // how many HistoryLocks the owner holds
    int users = 0;  // holders and waiters; the slot goes away at 0
    int fd = -1;    // the file (or folder) holding the advisory lock while depth > 0
};

namespace {

std::mutex registry_mutex;
std::map<std::pair<dev_t, ino_t>, HistoryLock::Slot*>& registry() {
    static std::map<std::pair<dev_t, ino_t>, HistoryLock::Slot*> slots;
    return slots;
}

std::error_code errno_code() { return {errno, std::generic_category()}; }

int system_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

int take_file_lock(const std::filesystem::path& folder, std::error_code& error) {
    const int fd = open_lock_file(folder, system_open, error);
    if (fd < 0) return -1;
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        error = errno_code();
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int open_lock_file(const std::filesystem::path& folder, LockFileOpener open_file, std::error_code& error) {
    const std::filesystem::path lock_file = folder / ".rollback.ovik.lock";
    int fd = open_file(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // A lock file that another user made, which this user may not write: flock needs no write
    // access, and every instance must lock the same file, or two users' runs are not kept apart.
    // O_NONBLOCK: a FIFO of that name must not keep the opener waiting.
    if (fd < 0) fd = open_file(lock_file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0);
    // No lock file and none can be made (read-only media): the folder itself carries the lock.
    if (fd < 0) fd = open_file(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) error = errno_code();
    return fd;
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

CoreResult<HistoryLock> lock_history(const std::filesystem::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return std::unexpected(CoreError(errno_code()));
    if (!S_ISDIR(info.st_mode)) return std::unexpected(CoreError(std::make_error_code(std::errc::not_a_directory)));
    const std::pair<dev_t, ino_t> identity{info.st_dev, info.st_ino};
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
    std::error_code error;
    const int fd = take_file_lock(folder, error);
    if (fd < 0) {
        HistoryLock(slot).release();  // gives the slot back and wakes the next waiter
        return std::unexpected(CoreError(error));
    }
    guard.lock();
    slot->fd = fd;
    return HistoryLock(slot);
}

}  // namespace ovik
