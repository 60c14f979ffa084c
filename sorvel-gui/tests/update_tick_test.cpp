/*
 * Calls the periodic update tick by hand, so no timer runs and the number of ticks is exact. A
 * tick applies what the workers have sent and then starts a requested check if nothing is running.
 * The very first tick merely makes that request, which the state keeps until a later tick can
 * honour it. Several tests therefore begin with two ticks before a check exists.
 */
#include "update_manager/update_tick.hpp"

#include <gtest/gtest.h>

#include "support/fake_update_workers.hpp"

namespace sorvel {
namespace {

using sorvel_test::FakeUpdateWorkers;
using sorvel_test::fresh_state;
using sorvel_test::sample_release;

TEST(UpdateTick, TheFirstTickAsksTheSecondStartsTheAutomaticCheckOnce) {
    FakeUpdateWorkers workers;
    UpdateManagerState state = fresh_state();
    UpdateTick tick;
    tick.tick(state, workers);
    EXPECT_TRUE(state.auto_check_requested);
    EXPECT_TRUE(workers.checks.empty()) << "the first tick only asks";

    tick.tick(state, workers);
    EXPECT_FALSE(state.auto_check_requested);
    EXPECT_EQ(state.status, UpdateStatus(status::Checking{}));
    EXPECT_FALSE(state.manual_check);
    ASSERT_EQ(workers.checks.size(), 1U);

    workers.checks[0].send(std::optional<UpdateRelease>{});
    // The first of these ticks applies the result; the other 19 must find nothing to do.
    for (int i = 0; i < 20; ++i) tick.tick(state, workers);  // overdue ticks back to back
    EXPECT_EQ(state.status, UpdateStatus(status::UpToDate{}));
    EXPECT_EQ(workers.checks.size(), 1U) << "never again by itself";
    EXPECT_FALSE(state.window_visible);
}

TEST(UpdateTick, AResultIsAppliedBeforeARequestedCheckStarts) {
    FakeUpdateWorkers workers;
    UpdateManagerState state = fresh_state();
    UpdateTick tick;
    check_now(state, workers);  // the user was quicker than the first tick
    tick.tick(state, workers);
    tick.tick(state, workers);
    EXPECT_TRUE(state.auto_check_requested) << "waits while the manual check runs";
    EXPECT_EQ(workers.checks.size(), 1U);

    workers.checks[0].send(UpdateCheckResult(sample_release("0.2.0")));
    // The order inside the tick matters: were the pending check tried first, it would still see
    // Checking and have to wait for one more tick.
    tick.tick(state, workers);  // applies the result, then starts the automatic check
    EXPECT_EQ(workers.checks.size(), 2U);
    EXPECT_EQ(state.status, UpdateStatus(status::Checking{}));
    workers.checks[1].send(UpdateCheckResult(sample_release("0.2.0")));
    tick.tick(state, workers);
    EXPECT_EQ(state.status, UpdateStatus(status::Available{sample_release("0.2.0")}));
    // check_now opened the window at the start and nobody has closed it, so it stays open through
    // the automatic check.
    EXPECT_TRUE(state.window_visible);
}

TEST(UpdateTick, InstallProgressReachesTheStateOnEachTick) {
    FakeUpdateWorkers workers;
    UpdateManagerState state = fresh_state();
    UpdateTick tick;
    tick.tick(state, workers);
    tick.tick(state, workers);
    workers.checks[0].send(UpdateCheckResult(sample_release("0.2.0")));
    tick.tick(state, workers);
    // Comes between two ticks, as a click would; the next tick then reads the install channel.
    start_install(state, workers, false);
    const UpdateProgress half{200, std::chrono::milliseconds{1}, 100, UpdatePhase::Downloading};
    workers.installs[0].send(install_message::Progress{half});
    tick.tick(state, workers);
    EXPECT_EQ(state.status, UpdateStatus(status::Installing{half}));
    workers.installs[0].send(install_message::Finished{std::unexpected(std::string("no"))});
    tick.tick(state, workers);
    EXPECT_EQ(state.status, UpdateStatus(status::InstallFailed{"no"}));
}

}  // namespace
}  // namespace sorvel
