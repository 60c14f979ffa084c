#pragma once

// The texts and numbers the update window shows for a running install: byte counts, the time
// left, the bar's percentage and the phase's three lines. Pure functions of one progress snapshot.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "update_manager/update_records.hpp"

namespace sorvel {

// In steps of 1024: "1023 B", "1.0 KB", "1.5 MB", "1.00 GB" (gigabytes with two decimals).
std::string format_byte_count(std::uint64_t bytes);

// The download's remaining time at its average rate since the install worker started (so the wait
// before the first byte lowers the rate). None while the total or the rate is unknown; zero once
// everything is there. Seconds, with their fraction; never infinite or negative.
std::optional<std::chrono::duration<double>> update_time_left(const UpdateProgress& progress);

// The remaining time from its whole seconds: "5s", "49m 30s", "1h 2m". A time beyond what 64 bits
// of seconds hold (an absurd total) shows as that largest count of hours.
std::string format_time_left(std::chrono::duration<double> left);

// The bar's fill, 0 to 100: downloaded of total while Downloading with a known, non-zero total;
// 0 otherwise, so the bar empties while verifying and installing.
unsigned update_percentage(const UpdateProgress& progress);

struct PhaseTexts {
    std::string title;   // above the bar
    std::string line;    // inside the bar
    std::string detail;  // under the bar
};
PhaseTexts phase_texts(const UpdateProgress& progress);

}  // namespace sorvel
