#pragma once

// Runs a job body so that nothing escapes it: an exception becomes the text of the job's final
// event, which `finish` sends.

#include <exception>
#include <string>

#include <fmt/format.h>

namespace ovik {

template <class Body, class Finish>
void run_guarded(Body&& body, Finish&& finish) {
    std::string failure;
    try {
        body();
        return;
    } catch (const std::exception& error) {
        failure = fmt::format("Background job stopped: {}", error.what());
    } catch (...) {
        failure = "Background job stopped: unknown error";
    }
    try {
        finish(failure);
    } catch (...) {  // NOLINT(bugprone-empty-catch): the event could not be built; nothing else to do
    }
}

}  // namespace ovik
