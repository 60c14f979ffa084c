#include "jobs/ordered_reads.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace ovik {
namespace {

// How far the workers may run ahead of the caller, per thread.
constexpr std::size_t ahead_per_thread = 32;

struct Slot {
    std::optional<CoreResult<MxfFile>> result;
    std::exception_ptr exception;
    bool ready = false;
};

class OrderedReads {
public:
    OrderedReads(const std::vector<std::filesystem::path>& paths, std::size_t threads, const ReadFile& read)
        : paths_(paths), read_(read), slots_(paths.size()), window_(threads * ahead_per_thread),
          wake_every_(std::max<std::size_t>(1, window_ / 4)) {}

    // Stops the workers (also while an exception leaves the caller) and waits for them.
    ~OrderedReads() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        room_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    void start(std::size_t threads) {
        for (std::size_t i = 0; i < threads; ++i) {
            try {
                workers_.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break;  // the workers already started share the files
            }
        }
    }

    bool has_workers() const { return !workers_.empty(); }

    // Waits for file `index` and hands its result over; rethrows what reading it threw.
    CoreResult<MxfFile> take(std::size_t index) {
        std::unique_lock lock(mutex_);
        awaited_ = index;
        ready_.wait(lock, [&] { return slots_[index].ready; });
        awaited_ = nobody;
        Slot slot = std::move(slots_[index]);
        slots_[index] = Slot{};
        taken_ = index + 1;
        // Workers held back by the window are woken when a quarter of it has been taken, not for
        // every result: a caller slowed down (a busy machine, a slow listener) would otherwise wake
        // every waiting worker for each file, only for all but one of them to wait again.
        const bool wake = waiting_workers_ > 0 && taken_ % wake_every_ == 0;
        lock.unlock();
        if (wake) room_.notify_all();
        if (slot.exception) std::rethrow_exception(slot.exception);
        return std::move(*slot.result);
    }

private:
    static constexpr std::size_t nobody = static_cast<std::size_t>(-1);

    // Each worker claims the next file without a lock, waits only when it is too far ahead of the
    // caller, and wakes the caller only when the caller waits for that very file: on a busy machine
    // a thread woken for nothing, or preempted while holding the lock, would hold up the others.
    void work() {
        for (;;) {
            const std::size_t index = next_.fetch_add(1);
            if (index >= paths_.size()) return;
            {
                std::unique_lock lock(mutex_);
                if (index >= taken_ + window_) {
                    ++waiting_workers_;
                    room_.wait(lock, [&] { return stopping_ || index < taken_ + window_; });
                    --waiting_workers_;
                }
                if (stopping_) return;
            }
            Slot slot;
            try {
                slot.result.emplace(read_(paths_[index]));
            } catch (...) {
                slot.exception = std::current_exception();
            }
            slot.ready = true;
            bool wake = false;
            {
                std::lock_guard lock(mutex_);
                slots_[index] = std::move(slot);
                wake = awaited_ == index;
            }
            if (wake) ready_.notify_one();
        }
    }

    const std::vector<std::filesystem::path>& paths_;
    const ReadFile& read_;
    std::vector<Slot> slots_;
    const std::size_t window_;
    // The caller wakes held-back workers each time this many more results were taken. Within any
    // stretch of window_ results there is such a point, so a held-back worker's file always comes
    // within reach before the caller needs it.
    const std::size_t wake_every_;
    std::atomic<std::size_t> next_ = 0;  // the next path a worker claims
    std::mutex mutex_;
    std::condition_variable ready_;  // the file the caller waits for was read
    std::condition_variable room_;   // the caller took a result, or the reads stop
    std::size_t taken_ = 0;          // results handed to the caller
    std::size_t awaited_ = nobody;   // the file the caller waits for
    std::size_t waiting_workers_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace

std::size_t reading_threads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp<std::size_t>(cores, 1, 8);
}

void read_in_order(const std::vector<std::filesystem::path>& paths, std::size_t threads, const ReadFile& read,
                   const TakeFile& take) {
    threads = std::min(threads, paths.size());
    if (threads > 1) {
        OrderedReads reads(paths, threads, read);
        reads.start(threads);
        if (reads.has_workers()) {
            for (std::size_t i = 0; i < paths.size(); ++i) take(i, reads.take(i));
            return;
        }
    }
    for (std::size_t i = 0; i < paths.size(); ++i) take(i, read(paths[i]));
}

}  // namespace ovik
