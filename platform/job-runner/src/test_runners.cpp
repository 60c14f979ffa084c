/*
 * Runs jobs on the caller's thread, either within start or later from a queue.
 */
#include "job_runner/runner.hpp"

namespace job_runner {

std::expected<void, std::string> InlineRunner::start(Job job) {
    job();
    return {};
}

std::expected<void, std::string> QueuedRunner::start(Job job) {
    if (refusal_) {
        std::string reason = std::move(*refusal_);
        // Cleared so that only one start is refused.
        refusal_.reset();
        return std::unexpected(std::move(reason));
    }
    jobs_.push_back(std::move(job));
    return {};
}

bool QueuedRunner::run_next() {
    if (jobs_.empty()) return false;
    // Taken off the queue before it runs, since the job may itself call start and change the
    // deque.
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    job();
    return true;
}

std::size_t QueuedRunner::run_all() {
    std::size_t count = 0;
    while (run_next()) ++count;
    return count;
}

}  // namespace job_runner
