#pragma once

// One writer at a time per folder's rollback history. The lock serialises the threads of this
// process (one slot per folder, found by the folder's device and inode, whatever path names it) and
// other instances of the program (an advisory lock on ".rollback.ovik.lock" beside the history, or on
// the folder itself where that file cannot be created). It is re-entrant on one thread, so an
// operation that takes it may call others that take it too.
//
// record_run, save_history, rollback_run and rollback_file take it themselves. A caller whose own
// read-change-write spans several calls (a process run: record_run, load_history, the file
// operations, save_history) holds it across all of them so that no other run's records are lost.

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
// reached (for example when it does not exist).
CoreResult<HistoryLock> lock_history(const std::filesystem::path& folder);

}  // namespace ovik
