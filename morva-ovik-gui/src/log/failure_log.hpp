#pragma once

// Failures that the user is not told about, because nothing on screen depends on them (a folder or
// a signature that could not be remembered, settings that could not be stored). They still go
// somewhere: one line each on stderr, "ovik: {what}: {reason}".

#include <string_view>

#include "core_error.hpp"

namespace ovik {

void log_failure(std::string_view what, std::string_view reason);
void log_failure(std::string_view what, const CoreError& error);

}  // namespace ovik
