#pragma once

// One writer at a time per folder's rollback history. The lock serialises the threads of this
// process (one slot per folder, found by the folder's device and inode, whatever path names it) and
// other instances of the program, of every user (an advisory lock on ".rollback.ovik.lock" beside
// the history, taken through a read-only descriptor where the file is another user's). Every
// instance locks that one file or runs nothing: a lock on anything else would not keep it apart from
// the others. It is re-entrant on one thread, so an operation that takes it may call others that take
// it too.
//
// record_run, save_history, rollback_run and rollback_file take it themselves. A caller whose own
// read-change-write spans several calls (a process run: record_run, load_history, the file
// operations, save_history) holds it across all of them so that no other run's records are lost.

#include <sys/types.h>

#include <filesystem>

#include "core_error.hpp"

namespace ovik {

class HistoryLock {
public:
    HistoryLock(HistoryLock&& other) noexcept;
    HistoryLock& operator=(HistoryLock&& other) noexcept;
    HistoryLock(const HistoryLock&) = delete;
    HistoryLock& operator=(const HistoryLock&) = delete;
    ~HistoryLock();

    struct Slot;  // one folder's place in the process-wide registry

private:
    friend CoreResult<HistoryLock> lock_history(const std::filesystem::path& folder);

    explicit HistoryLock(Slot* slot) : slot_(slot) {}
    void release() noexcept;

    Slot* slot_ = nullptr;
};

// Waits until the folder's history is free and takes it. Fails with Io when the folder cannot be
// reached (for example when it does not exist) or its lock file cannot be opened.
CoreResult<HistoryLock> lock_history(const std::filesystem::path& folder);

inline constexpr const char* history_lock_file_name = ".rollback.ovik.lock";

// Opens the file that carries the folder's advisory lock between instances. A missing one is made
// readable by everyone and writable by whoever may write the folder, whatever the umask (flock needs
// only read access, so every user who works in the folder can lock it), and it appears under its
// name with that mode already. An existing one is opened read-write, else read-only. Io, saying
// what to do, when none can be opened or it is no regular file. `open_file` is the platform's open
// for lock_history; tests pass one that refuses, which permission bits cannot do for a test running
// as root.
using LockFileOpener = int (*)(const char* path, int flags, mode_t mode);
CoreResult<int> open_lock_file(const std::filesystem::path& folder, LockFileOpener open_file);

}  // namespace ovik
