#pragma once

// Starting background jobs. A job is a function that owns its inputs and reports only through
// what it captured (a channel sender). The controller starts jobs through JobRunner, so that the
// program runs them on detached threads and tests run them on the test thread, in a known order.

#include <cstddef>
#include <deque>
#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace job_runner {

using Job = std::move_only_function<void()>;

class JobRunner {
public:
    virtual ~JobRunner() = default;
    // Starts the job, or says why it could not be started (the job is then dropped unrun).
    virtual std::expected<void, std::string> start(Job job) = 0;
};

// One detached operating-system thread per job, never joined. An exception that escapes the job
// is swallowed on its thread, so it cannot end the program; jobs catch their own to report them.
class ThreadRunner final : public JobRunner {
public:
    std::expected<void, std::string> start(Job job) override;
};

// Runs each job at once, on the calling thread, before start returns.
class InlineRunner final : public JobRunner {
public:
    std::expected<void, std::string> start(Job job) override;
};

// Keeps the jobs until the test runs them on its own thread, oldest first.
class QueuedRunner final : public JobRunner {
public:
    std::expected<void, std::string> start(Job job) override;

    // Makes the next start fail with this text, as a refused thread would.
    void refuse_next(std::string reason) { refusal_ = std::move(reason); }

    std::size_t pending() const { return jobs_.size(); }
    // Runs the oldest job; false when none is waiting.
    bool run_next();
    // Runs jobs until none is waiting, those started by the jobs themselves included; returns how many.
    std::size_t run_all();

private:
    std::deque<Job> jobs_;
    std::optional<std::string> refusal_;
};

}  // namespace job_runner
