// Reading on worker threads hands the results back in path order, on the caller's thread, and an
// exception thrown by a read comes out where that file's turn is.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "jobs/ordered_reads.hpp"

namespace ovik {
namespace {

std::vector<std::filesystem::path> numbered_paths(std::size_t count) {
    std::vector<std::filesystem::path> paths;
    for (std::size_t i = 0; i < count; ++i) paths.emplace_back(std::to_string(i));
    return paths;
}

std::size_t number_of(const std::filesystem::path& path) { return std::stoul(path.string()); }

// A record that says which path it was read from; even numbers fail.
CoreResult<MxfFile> fake_read(const std::filesystem::path& path) {
    if (number_of(path) % 2 == 0) return std::unexpected(CoreError::metadata(path.string()));
    MxfFile file;
    file.path = path;
    return file;
}

TEST(ReadInOrder, ResultsComeInPathOrderOnTheCallersThreadWhateverOrderTheReadsFinishIn) {
    const auto paths = numbered_paths(200);
    // Early files take longest, so later ones are done first.
    const ReadFile slow_start = [](const std::filesystem::path& path) {
        if (number_of(path) < 8) std::this_thread::sleep_for(std::chrono::milliseconds(20 - 2 * number_of(path)));
        return fake_read(path);
    };
    for (std::size_t threads : {1U, 2U, 8U, 300U}) {
        SCOPED_TRACE(threads);
        std::vector<std::size_t> order;
        read_in_order(paths, threads, slow_start, [&](std::size_t index, CoreResult<MxfFile> result) {
            EXPECT_EQ(result, fake_read(paths[index]));
            order.push_back(index);
        });
        ASSERT_EQ(order.size(), paths.size());
        for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);
    }
}

// A caller slower than the workers fills their window again and again: held-back workers are woken
// in batches as results are taken, and none is left waiting for good.
TEST(ReadInOrder, ACallerSlowerThanItsWorkersStillGetsEveryFileInOrder) {
    const auto paths = numbered_paths(3'000);
    std::atomic<std::size_t> reads = 0;
    const ReadFile counted = [&](const std::filesystem::path& path) {
        ++reads;
        return fake_read(path);
    };
    for (std::size_t threads : {2U, 5U}) {
        SCOPED_TRACE(threads);
        reads = 0;
        std::size_t next = 0;
        std::size_t most_ahead = 0;
        read_in_order(paths, threads, counted, [&](std::size_t index, CoreResult<MxfFile>) {
            EXPECT_EQ(index, next++);
            most_ahead = std::max(most_ahead, reads.load() - index);
            if (index % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        EXPECT_EQ(next, paths.size());
        // The workers ran ahead of the caller, but only a bounded way.
        EXPECT_GT(most_ahead, threads);
        EXPECT_LT(most_ahead, 1'000U);
    }
}

TEST(ReadInOrder, AnExceptionComesOutAtItsFilesTurnAndTheWorkersStop) {
    const auto paths = numbered_paths(500);
    std::atomic<std::size_t> reads = 0;
    const ReadFile throwing = [&](const std::filesystem::path& path) {
        ++reads;
        if (number_of(path) == 5) throw std::runtime_error("read failed");
        return fake_read(path);
    };
    std::vector<std::size_t> taken;
    EXPECT_THROW(read_in_order(paths, 4, throwing, [&](std::size_t index, CoreResult<MxfFile>) { taken.push_back(index); }),
                 std::runtime_error);
    EXPECT_EQ(taken, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    // The workers ran only a bounded way ahead of the caller and were stopped.
    EXPECT_LT(reads.load(), paths.size());
}

TEST(ReadInOrder, NoPathsCallNothing) {
    bool called = false;
    read_in_order({}, 8, fake_read, [&](std::size_t, CoreResult<MxfFile>) { called = true; });
    EXPECT_FALSE(called);
}

TEST(ReadInOrder, ReadingThreadsAreBetweenOneAndEight) {
    EXPECT_GE(reading_threads(), 1U);
    EXPECT_LE(reading_threads(), 8U);
}

}  // namespace
}  // namespace ovik
