/*
 * Formats a time as UTC text in whole seconds; one gmtime_r cannot break down gives the epoch's
 * text, not an error.
 */
#include "rollback/utc_time.hpp"

namespace ovik {

std::string utc_text(std::time_t time) {
    std::tm parts{};
    if (::gmtime_r(&time, &parts) == nullptr) return "1970-01-01T00:00:00Z";
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return std::string(text, length);
}

std::string utc_now_text() { return utc_text(std::time(nullptr)); }

}  // namespace ovik
