#pragma once

#include <ctime>
#include <string>

namespace ovik {

// The time as UTC text "%Y-%m-%dT%H:%M:%SZ".
std::string utc_text(std::time_t time);
std::string utc_now_text();

}  // namespace ovik
