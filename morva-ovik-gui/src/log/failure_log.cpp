#include "log/failure_log.hpp"

#include <cstdio>

#include <fmt/format.h>

namespace ovik {

void log_failure(std::string_view what, std::string_view reason) {
    // One write per line, so lines from two threads never interleave.
    std::fputs(fmt::format("ovik: {}: {}\n", what, reason).c_str(), stderr);
}

void log_failure(std::string_view what, const CoreError& error) { log_failure(what, error.text()); }

}  // namespace ovik
