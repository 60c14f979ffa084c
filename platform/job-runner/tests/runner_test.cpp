/*
 * Checks where and when each runner runs its jobs: on another thread, from a queue on request, or
 * before start returns.
 */
#include "job_runner/runner.hpp"

#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(ThreadRunner, RunsTheJobOnAnotherThreadAndSurvivesAThrowingJob) {
    job_runner::ThreadRunner runner;
    // An exception leaving the thread's function would call std::terminate and end the whole test
    // program, so reaching the next lines is part of the check.
    ASSERT_TRUE(runner.start([] { throw std::runtime_error("boom"); }).has_value());
    std::promise<std::thread::id> where;
    auto future = where.get_future();
    ASSERT_TRUE(runner.start([&where] { where.set_value(std::this_thread::get_id()); }).has_value());
    // get blocks until the job has stored its thread's id, as there is no thread to join.
    EXPECT_NE(future.get(), std::this_thread::get_id());
}

TEST(QueuedRunner, RunsJobsOldestFirstOnTheTestThreadIncludingJobsTheyStart) {
    job_runner::QueuedRunner runner;
    std::vector<std::string> order;
    ASSERT_TRUE(runner.start([&] {
        order.push_back("first");
        ASSERT_TRUE(runner.start([&] { order.push_back("started by first"); }).has_value());
    }).has_value());
    ASSERT_TRUE(runner.start([&] { order.push_back("second"); }).has_value());
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(runner.pending(), 2U);
    // Two jobs are pending, but the first adds a third while it runs. That one lands behind
    // "second", so run_all counts 3.
    EXPECT_EQ(runner.run_all(), 3U);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "started by first"}));
    EXPECT_FALSE(runner.run_next());
}

TEST(QueuedRunner, ARefusedStartDropsTheJobAndSaysWhyOnce) {
    job_runner::QueuedRunner runner;
    runner.refuse_next("Resource temporarily unavailable");
    bool ran = false;
    auto refused = runner.start([&] { ran = true; });
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "Resource temporarily unavailable");
    EXPECT_EQ(runner.pending(), 0U);
    // The refusal was used up by the start above, so this one is queued.
    EXPECT_TRUE(runner.start([&] { ran = true; }).has_value());
    runner.run_all();
    EXPECT_TRUE(ran);
}

TEST(InlineRunner, RunsTheJobBeforeStartReturns) {
    job_runner::InlineRunner runner;
    bool ran = false;
    ASSERT_TRUE(runner.start([&] { ran = true; }).has_value());
    EXPECT_TRUE(ran);
}

}  // namespace
