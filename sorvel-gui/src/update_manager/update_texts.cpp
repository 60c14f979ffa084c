/*
 * Turns a progress snapshot into what the user reads. phase_texts chooses the texts for the phase
 * and, while downloading, combines the byte counts with the time left from update_time_left and
 * format_time_left. update_percentage gives the matching whole number separately. Everything is
 * computed from the arguments alone, so the functions can be called in any order.
 */
#include "update_manager/update_texts.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace sorvel {

// Units step by 1024, so 1536 bytes give "1.5 KB". The unit is chosen from the exact count, before
// rounding.
std::string format_byte_count(std::uint64_t bytes) {
    constexpr double kib = 1024.0;
    const auto count = static_cast<double>(bytes);
    if (bytes < 1024) return fmt::format("{} B", bytes);
    if (bytes < 1024ULL * 1024) return fmt::format("{:.1f} KB", count / kib);
    if (bytes < 1024ULL * 1024 * 1024) return fmt::format("{:.1f} MB", count / (kib * kib));
    return fmt::format("{:.2f} GB", count / (kib * kib * kib));
}

// Uses the average rate since the start: 25 of 100 bytes in 5 seconds is 5 bytes a second, so the
// other 75 need 15 seconds. No value means that no estimate is possible.
std::optional<std::chrono::duration<double>> update_time_left(const UpdateProgress& progress) {
    if (!progress.total) return std::nullopt;
    // Tested before the elapsed time, so a complete download gives zero even without one. It also
    // keeps the unsigned subtraction below from wrapping.
    if (progress.downloaded >= *progress.total) return std::chrono::duration<double>{0.0};
    if (!progress.elapsed || *progress.elapsed <= std::chrono::nanoseconds{0}) return std::nullopt;
    const double seconds = std::chrono::duration<double>(*progress.elapsed).count();
    const double rate = static_cast<double>(progress.downloaded) / seconds;
    if (!(rate > 0.0) || !std::isfinite(rate)) return std::nullopt;  // nothing downloaded yet
    return std::chrono::duration<double>{static_cast<double>(*progress.total - progress.downloaded) / rate};
}

// Parts of a second are cut off and negative times count as zero. Only the two largest units show:
// 3725 seconds give "1h 2m", and 125.9 give "2m 5s".
std::string format_time_left(std::chrono::duration<double> left) {
    const double seconds = std::floor(std::max(left.count(), 0.0));
    // 2^64 itself is the first double past the range; a plain cast beyond it is undefined.
    constexpr double past_range = 18446744073709551616.0;
    const std::uint64_t s = seconds >= past_range ? std::numeric_limits<std::uint64_t>::max()
                                                  : static_cast<std::uint64_t>(seconds);
    if (s >= 3600) return fmt::format("{}h {}m", s / 3600, s % 3600 / 60);
    if (s >= 60) return fmt::format("{}m {}s", s / 60, s % 60);
    return fmt::format("{}s", s);
}

// Only the download has a percentage; other phases, an unknown total and a zero total, which would
// divide by zero, give 0. One byte of three gives 33, and more bytes than the total still give
// 100.
unsigned update_percentage(const UpdateProgress& progress) {
    if (progress.phase != UpdatePhase::Downloading || !progress.total || *progress.total == 0) return 0;
    // Single precision, capped, then cut off: 99.9% shows as 99, never as a full bar too early.
    const float fraction =
        std::min(static_cast<float>(progress.downloaded) / static_cast<float>(*progress.total), 1.0F);
    return static_cast<unsigned>(std::min(fraction * 100.0F, 100.0F));
}

PhaseTexts phase_texts(const UpdateProgress& progress) {
    switch (progress.phase) {
        case UpdatePhase::Preparing:
            return {"Preparing update...", "Preparing download...", "Waiting for download to begin..."};
        case UpdatePhase::Downloading: {
            std::string line = progress.total ? fmt::format("{} / {}", format_byte_count(progress.downloaded),
                                                            format_byte_count(*progress.total))
                                              : fmt::format("{} downloaded", format_byte_count(progress.downloaded));
            // Without a total there is no estimate either, so the detail then stays at
            // "calculating..." while the byte count goes on rising.
            const auto left = update_time_left(progress);
            std::string detail = left ? "Time left: " + format_time_left(*left) : "Time left: calculating...";
            return {"Downloading update...", std::move(line), std::move(detail)};
        }
        case UpdatePhase::Verifying:
            return {"Verifying update...", "Verifying package...", "Checking update integrity..."};
        case UpdatePhase::Installing:
            return {"Installing update...", "Installing files...", "Applying update..."};
    }
    // Reached only if the phase holds a value outside the enumerators, as each case returns.
    return {};
}

}  // namespace sorvel
