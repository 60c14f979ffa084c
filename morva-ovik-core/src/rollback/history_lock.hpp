#pragma once

// One writer at a time per folder's rollback history. The lock serialises the threads of this
// process (one slot per folder, found by the identity of the folder the caller holds open, never by
// a path read again) and other instances of the program, of every user (an advisory lock on
// ".rollback.ovik.lock" in that folder, taken through a read-only descriptor where the file is
// another user's). Every instance locks that one file or runs nothing: a lock on anything else would
// not keep it apart from the others. It is re-entrant on one thread, so an operation that takes it
// may call others that take it too.
//
// The folder is the one the caller opened for its whole operation (OpenedFolder): the lock file is
// opened in it, and the slot is keyed by its device and inode. A folder swapped for a link between
// two calls therefore cannot make the re-entrant slot miss, which once left a thread waiting in
// flock on its own lock through a second descriptor (undo_race_test).
//
// record_run, save_history, rollback_run and rollback_file take it themselves. A caller whose own
// read-change-write spans several calls (a process run: recording, the file operations, the saves)
// holds it across all of them so that no other run's records are lost.

#include <sys/types.h>

#include <filesystem>

#include "core_error.hpp"
#include "posix/folder_walk.hpp"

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
    friend CoreResult<HistoryLock> lock_history(const OpenedFolder& folder);

    explicit HistoryLock(Slot* slot) : slot_(slot) {}
    void release() noexcept;

    Slot* slot_ = nullptr;
};

// Waits until the held folder's history is free and takes it. Fails with Io when its lock file
// cannot be opened or is not one the program may use (open_lock_file).
CoreResult<HistoryLock> lock_history(const OpenedFolder& folder);
// The same for a folder named by its path, opened once for the purpose: for callers that hold
// nothing else of the folder (tests, and a lock held around calls that take the path themselves).
CoreResult<HistoryLock> lock_history(const std::filesystem::path& folder);

inline constexpr const char* history_lock_file_name = ".rollback.ovik.lock";

// Opens the file that carries the folder's advisory lock between instances. A missing one is made
// readable by everyone and writable by whoever may write the folder, whatever the umask (flock needs
// only read access, so every user who works in the folder can lock it), and it appears under its
// name with that mode already. An existing one is opened read-write, else read-only, and is never
// changed: it must be a regular file with no other name (a hard link planted there could be any
// file of the user's), else Io, saying what to do. `open_file` is the platform's openat for
// lock_history; tests pass one that refuses, which permission bits cannot do for a test running as
// root.
using LockFileOpener = int (*)(int folder, const char* name, int flags, mode_t mode);
CoreResult<int> open_lock_file(const OpenedFolder& folder, LockFileOpener open_file);

}  // namespace ovik
