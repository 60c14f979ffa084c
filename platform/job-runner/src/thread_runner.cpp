/*
 * Gives each job its own detached thread and returns a failure to create one as text.
 */
#include <exception>
#include <system_error>
#include <thread>

#include "job_runner/runner.hpp"

namespace job_runner {

std::expected<void, std::string> ThreadRunner::start(Job job) {
    try {
        // A Job can be moved but not copied, and calling it needs a non-const closure, hence
        // mutable.
        std::thread thread([job = std::move(job)]() mutable {
            try {
                job();
            } catch (...) {  // NOLINT(bugprone-empty-catch): nothing may leave a detached thread
            }
        });
        thread.detach();
        return {};
    } catch (const std::system_error& error) {
        return std::unexpected(std::string(error.what()));
    } catch (const std::exception& error) {
        return std::unexpected(std::string(error.what()));
    }
}

}  // namespace job_runner
