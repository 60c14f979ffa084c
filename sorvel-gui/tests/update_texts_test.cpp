/*
 * Checks the functions that turn a download's progress into the percentage and the texts the user
 * reads. They are called directly with tables of values: elapsed time is a field of the progress,
 * so no clock is involved and the results are fixed. The early tests cover byte counts, remaining
 * time and percentage one by one, and the last checks them put together. The download of 1 MB out
 * of 100 MB in 30 s, for example, is 2970 s in one table and "49m 30s" in others.
 */
#include "update_manager/update_texts.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace sorvel {
namespace {

using std::chrono::seconds;
constexpr std::uint64_t MB = 1024 * 1024;

// Mind the order: this helper takes total, downloaded, elapsed, while UpdateProgress is filled as
// total, elapsed, downloaded, phase.
UpdateProgress downloading(std::optional<std::uint64_t> total, std::uint64_t downloaded,
                           std::optional<std::chrono::nanoseconds> elapsed) {
    return UpdateProgress{total, elapsed, downloaded, UpdatePhase::Downloading};
}

// Bytes have no decimals, KB and MB one, GB two. The unit is chosen before rounding, so 1048575
// bytes, a little under 1024 KB, print as "1024.0 KB" and not as "1.0 MB". 10.25 MB lies exactly
// between two texts and gives 10.2, the even digit.
TEST(FormatByteCount, StepsOf1024WithTheirDecimals) {
    const std::vector<std::pair<std::uint64_t, std::string>> cases = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {1024 * 1024 - 1, "1024.0 KB"},  // just under a megabyte rounds up in its own unit
        {1048576, "1.0 MB"},
        {10 * MB + MB / 4, "10.2 MB"},
        {1073741824, "1.00 GB"},
        {5 * 1073741824ULL + 1073741824ULL / 2, "5.50 GB"},
        {std::numeric_limits<std::uint64_t>::max(), "17179869184.00 GB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(format_byte_count(bytes), text) << bytes;
}

// The remaining bytes are divided by the average rate: 1 MB in 30 s with 99 MB to go gives 99 * 30
// = 2970 s. A complete download counts as 0 s even where no rate can be formed; otherwise a
// missing total, no elapsed time or 0 bytes gives no value.
TEST(UpdateTimeLeft, FromTheAverageRateSinceTheWorkerStarted) {
    struct Case {
        UpdateProgress progress;
        std::optional<double> seconds;
        const char* why;
    };
    const std::vector<Case> cases = {
        {downloading(20 * MB, 10 * MB, seconds{5}), 5.0, "half of it in 5 s"},
        {downloading(100 * MB, 1 * MB, seconds{30}), 2970.0, "1 MB in 30 s leaves 99 MB at that rate"},
        {downloading(std::nullopt, 10 * MB, seconds{5}), std::nullopt, "unknown total"},
        {downloading(0, 0, seconds{5}), 0.0, "a total of 0 is already complete"},
        {downloading(10 * MB, 10 * MB, std::nullopt), 0.0, "complete, even with no time yet"},
        {downloading(10 * MB, 12 * MB, seconds{1}), 0.0, "more than the total"},
        {downloading(10 * MB, 1 * MB, std::nullopt), std::nullopt, "no elapsed time"},
        {downloading(10 * MB, 1 * MB, seconds{0}), std::nullopt, "no time has passed"},
        {downloading(10 * MB, 0, seconds{3}), std::nullopt, "nothing downloaded yet: no rate"},
    };
    for (const auto& c : cases) {
        const auto left = update_time_left(c.progress);
        // Must stop the test on a mismatch, because the expected seconds are dereferenced below
        // whenever there is a result.
        ASSERT_EQ(left.has_value(), c.seconds.has_value()) << c.why;
        if (left) {
            EXPECT_NEAR(left->count(), *c.seconds, 1e-6) << c.why;
        }
    }
}

// Shows at most two units: 3725 s is 1 h, 2 min and 5 s, and the 5 s are dropped. 1e30 is held at
// 18446744073709551615 s, which is 5124095576030431 h and 15 s, hence "0m".
TEST(FormatTimeLeft, WholeSecondsAsSecondsMinutesOrHours) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0, "0s"},
        {5.0, "5s"},
        {59.99, "59s"},  // the fraction is dropped, not rounded
        {60.0, "1m 0s"},
        {2970.0, "49m 30s"},
        {3599.0, "59m 59s"},
        {3600.0, "1h 0m"},
        {3725.0, "1h 2m"},
        {1e30, "5124095576030431h 0m"},  // beyond 64 bits of seconds: the largest count
    };
    for (const auto& [s, text] : cases) EXPECT_EQ(format_time_left(std::chrono::duration<double>{s}), text) << s;
}

// The phase decides before the numbers do: 1000 of 1000 bytes is 100 while downloading but 0 while
// verifying. A total of 0 gives 0 here, although update_time_left treats it as complete.
TEST(UpdatePercentage, OnlyWhileDownloadingWithAKnownTotal) {
    struct Case {
        UpdateProgress progress;
        unsigned percent;
        const char* why;
    };
    const std::vector<Case> cases = {
        {downloading(20 * MB, 10 * MB, seconds{5}), 50, "half"},
        {downloading(1000, 999, seconds{1}), 99, "cut off, not rounded"},
        {downloading(3, 1, seconds{1}), 33, "a third"},
        {downloading(1000, 1000, seconds{1}), 100, "complete"},
        {downloading(1000, 5000, seconds{1}), 100, "more than the total is capped"},
        {downloading(std::nullopt, 5000, seconds{1}), 0, "unknown total"},
        {downloading(0, 0, seconds{1}), 0, "a zero total"},
        {UpdateProgress{1000, seconds{1}, 1000, UpdatePhase::Verifying}, 0, "the bar empties while verifying"},
        {UpdateProgress{1000, seconds{1}, 1000, UpdatePhase::Installing}, 0, "and while installing"},
        {UpdateProgress{}, 0, "preparing"},
    };
    for (const auto& c : cases) EXPECT_EQ(update_percentage(c.progress), c.percent) << c.why;
}

TEST(PhaseTexts, TitleLineAndDetailOfEachPhase) {
    struct Case {
        UpdateProgress progress;
        PhaseTexts texts;
    };
    const std::vector<Case> cases = {
        {UpdateProgress{}, {"Preparing update...", "Preparing download...", "Waiting for download to begin..."}},
        {downloading(20 * MB, 10 * MB, seconds{5}), {"Downloading update...", "10.0 MB / 20.0 MB", "Time left: 5s"}},
        {downloading(100 * MB, 1 * MB, seconds{30}), {"Downloading update...", "1.0 MB / 100.0 MB", "Time left: 49m 30s"}},
        {downloading(std::nullopt, 1536, seconds{2}),
         {"Downloading update...", "1.5 KB downloaded", "Time left: calculating..."}},
        {downloading(0, 0, seconds{2}), {"Downloading update...", "0 B / 0 B", "Time left: 0s"}},
        {downloading(10 * MB, 0, seconds{2}), {"Downloading update...", "0 B / 10.0 MB", "Time left: calculating..."}},
        {UpdateProgress{10, seconds{1}, 10, UpdatePhase::Verifying},
         {"Verifying update...", "Verifying package...", "Checking update integrity..."}},
        {UpdateProgress{10, seconds{1}, 10, UpdatePhase::Installing},
         {"Installing update...", "Installing files...", "Applying update..."}},
    };
    for (const auto& c : cases) {
        // Without a total the line shows just the bytes so far, and without a time left the detail
        // says "calculating...", as with 0 of 10 MB.
        const PhaseTexts texts = phase_texts(c.progress);
        EXPECT_EQ(texts.title, c.texts.title);
        EXPECT_EQ(texts.line, c.texts.line);
        EXPECT_EQ(texts.detail, c.texts.detail);
    }
}

}  // namespace
}  // namespace sorvel
