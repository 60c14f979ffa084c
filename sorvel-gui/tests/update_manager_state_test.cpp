/*
 * Drives the update state machine by hand, with no threads and no network. check_now,
 * start_pending_check and start_install take a receiver from the fake workers, while the test
 * holds the matching sender and queues results on it. A queued result changes nothing until
 * poll_update_channels runs, so the tests go through start, send and poll in that order.
 * Afterwards they read the status, the notice, the window flag and whether a receiver is still
 * held.
 */
#include "update_manager/update_manager_state.hpp"

#include <gtest/gtest.h>

#include "support/fake_update_workers.hpp"

namespace sorvel {
namespace {

using sorvel_test::FakeUpdateWorkers;
using sorvel_test::fresh_state;
using sorvel_test::sample_release;

// Total and elapsed time are fixed at 1000 bytes and 5 ms, so two of these values differ just in
// byte count and phase. That is how the install tests tell which message was applied last.
UpdateProgress progress(std::uint64_t downloaded, UpdatePhase phase = UpdatePhase::Downloading) {
    return UpdateProgress{1000, std::chrono::milliseconds{5}, downloaded, phase};
}

// A state showing an offered release, reached the way the program reaches it.
UpdateManagerState available_state(FakeUpdateWorkers& workers) {
    UpdateManagerState state = fresh_state();
    check_now(state, workers);
    // Takes the newest sender, not the first: a caller may pass workers that have already started
    // a check for another state, as StartInstall.OnlyFromAvailable does, and only the last channel
    // belongs to this state.
    workers.checks.back().send(UpdateCheckResult(sample_release("0.2.0")));
    poll_update_channels(state);
    return state;
}

TEST(UpdateManagerState, StartsIdleAndClosed) {
    const UpdateManagerState state = fresh_state();
    EXPECT_EQ(state.status, UpdateStatus(status::Idle{}));
    // True from the beginning, before anybody has checked; an automatic start is what turns it
    // false.
    EXPECT_TRUE(state.manual_check);
    EXPECT_FALSE(state.window_visible);
    EXPECT_FALSE(state.auto_check_requested);
    EXPECT_FALSE(state.check_rx || state.install_rx);
}

TEST(CheckNow, StartsACheckAndOpensTheWindowUnlessOneRuns) {
    FakeUpdateWorkers workers;
    UpdateManagerState state = fresh_state();
    check_now(state, workers);
    EXPECT_EQ(state.status, UpdateStatus(status::Checking{}));
    EXPECT_TRUE(state.manual_check);
    EXPECT_TRUE(state.window_visible);
    EXPECT_EQ(workers.checks.size(), 1U);

    // While Checking: nothing, not even the window.
    on_update_close(state);
    // The window was closed just before this call, so a check_now that opened it again would show
    // up in the flag.
    check_now(state, workers);
    EXPECT_FALSE(state.window_visible);
    EXPECT_EQ(workers.checks.size(), 1U);

    // While Installing: nothing either.
    FakeUpdateWorkers install_workers;
    // Uses workers of its own, so that the count of checks below is not mixed with the one started
    // above.
    UpdateManagerState installing = available_state(install_workers);
    start_install(installing, install_workers, false);
    on_update_close(installing);
    check_now(installing, install_workers);
    EXPECT_TRUE(std::holds_alternative<status::Installing>(installing.status));
    EXPECT_FALSE(installing.window_visible);
    // This single check is the one available_state ran to get its release; check_now added none.
    EXPECT_EQ(install_workers.checks.size(), 1U);
}

// A manual check opens the window when it starts and its result leaves the window as it is, so a
// user who closed it meanwhile is not disturbed. An automatic check starts unseen, and its result
// opens the window if there is a release to offer; "nothing newer" and failures stay in the status
// alone.
TEST(CheckResults, OnlyAnAutomaticCheckOpensTheWindowByItself) {
    const struct {
        const char* why;
        bool automatic;
        bool closed_during_check;
        UpdateCheckResult result;
        UpdateStatus status;
        bool window_visible;
    } cases[] = {
        {"automatic, release found", true, false, sample_release("0.2.0"), status::Available{sample_release("0.2.0")},
         true},
        {"automatic, nothing newer", true, false, std::optional<UpdateRelease>{}, status::UpToDate{}, false},
        {"automatic, failed", true, false, std::unexpected(std::string("boom")), status::CheckFailed{"boom"}, false},
        {"manual, release found", false, false, sample_release("0.2.0"), status::Available{sample_release("0.2.0")},
         true},
        {"manual, closed during the check", false, true, sample_release("0.2.0"),
         status::Available{sample_release("0.2.0")}, false},
        {"manual, failed", false, false, std::unexpected(std::string("boom")), status::CheckFailed{"boom"}, true},
    };
    for (const auto& row : cases) {
        FakeUpdateWorkers workers;
        UpdateManagerState state = fresh_state();
        if (row.automatic) {
            // Sets by hand the request that the first tick would make; without it
            // start_pending_check does nothing.
            state.auto_check_requested = true;
            start_pending_check(state, workers);
            EXPECT_FALSE(state.manual_check) << row.why;
            EXPECT_FALSE(state.window_visible) << row.why << ": the automatic start opens nothing";
        } else {
            check_now(state, workers);
        }
        // Has to come after the start, which opens the window, and before the poll, which must not
        // open it again.
        if (row.closed_during_check) on_update_close(state);
        ASSERT_EQ(workers.checks.size(), 1U) << row.why;
        workers.checks[0].send(row.result);
        poll_update_channels(state);
        EXPECT_EQ(state.status, row.status) << row.why;
        EXPECT_EQ(state.window_visible, row.window_visible) << row.why;
        EXPECT_FALSE(state.check_rx.has_value()) << row.why << ": the receiver goes after its one result";
    }
}

TEST(CheckResults, AnOlderWorkersResultIsLostAndASilentWorkerLeavesChecking) {
    FakeUpdateWorkers workers;
    UpdateManagerState state = fresh_state();
    check_now(state, workers);
    // A failure ends the first check, and that is what allows the second check_now below; while
    // the status is Checking it would be ignored.
    workers.checks[0].send(std::unexpected(std::string("first")));
    poll_update_channels(state);
    // The second check brings its own channel, and its receiver replaces the first. The sender in
    // checks[0] now has no counterpart in the state, so the 9.9.9 sent on it cannot turn up as the
    // result of the running check.
    check_now(state, workers);
    workers.checks[0].send(UpdateCheckResult(sample_release("9.9.9")));  // nobody listens any more
    poll_update_channels(state);
    EXPECT_EQ(state.status, UpdateStatus(status::Checking{}));

    // A worker that ends without sending: the check stays Checking and keeps its receiver.
    workers.checks.clear();
    // Clearing the vector destroyed the sender of the running check too, so this poll meets a
    // channel that is empty and will stay so. That counts neither as a result nor as a failure.
    poll_update_channels(state);
    EXPECT_EQ(state.status, UpdateStatus(status::Checking{}));
    EXPECT_TRUE(state.check_rx.has_value());
}

TEST(StartPendingCheck, WaitsWhileACheckOrInstallRuns) {
    FakeUpdateWorkers workers;
    UpdateManagerState state = fresh_state();
    start_pending_check(state, workers);
    EXPECT_TRUE(workers.checks.empty()) << "nothing was asked for";

    check_now(state, workers);
    // The request arrives while the manual check is running, so it must neither start a second
    // worker nor get lost.
    state.auto_check_requested = true;
    start_pending_check(state, workers);
    EXPECT_TRUE(state.auto_check_requested) << "the request stays for the next tick";
    EXPECT_EQ(workers.checks.size(), 1U);

    // An empty optional is a successful check that found nothing newer. Once it is polled the
    // status leaves Checking, and the kept request can start its check.
    workers.checks[0].send(std::optional<UpdateRelease>{});
    poll_update_channels(state);
    start_pending_check(state, workers);
    EXPECT_FALSE(state.auto_check_requested);
    EXPECT_EQ(state.status, UpdateStatus(status::Checking{}));
    // The manual check before it had this flag at true, so the flag describes the latest check,
    // not the first one.
    EXPECT_FALSE(state.manual_check);
    EXPECT_EQ(workers.checks.size(), 2U);
}

TEST(StartInstall, OnlyFromAvailable) {
    FakeUpdateWorkers workers;
    UpdateManagerState state = fresh_state();
    start_install(state, workers, false);  // Idle
    check_now(state, workers);
    start_install(state, workers, false);  // Checking
    workers.checks[0].send(std::optional<UpdateRelease>{});
    poll_update_channels(state);
    start_install(state, workers, false);  // UpToDate
    EXPECT_TRUE(workers.installs.empty());

    // Shares the workers with the state above, so checks holds two senders from here on. installs
    // is still empty, which is why the first install is found at index 0.
    UpdateManagerState available = available_state(workers);
    start_install(available, workers, false);
    // The status moves at once, before the worker has sent a message: no total, no elapsed time, 0
    // bytes and the Preparing phase.
    EXPECT_EQ(available.status,
              UpdateStatus(status::Installing{UpdateProgress{std::nullopt, std::nullopt, 0, UpdatePhase::Preparing}}));
    ASSERT_EQ(workers.installs.size(), 1U);
    // The worker gets the release that the Available status was holding.
    EXPECT_EQ(workers.install_releases[0], sample_release("0.2.0"));
    start_install(available, workers, false);  // Installing
    EXPECT_EQ(workers.installs.size(), 1U);
}

TEST(StartInstall, IsRefusedWithANoticeWhileJobsRun) {
    FakeUpdateWorkers workers;
    UpdateManagerState state = available_state(workers);
    // The last argument tells whether jobs are running. With true, the call leaves the status
    // alone and sets the notice.
    start_install(state, workers, true);
    EXPECT_TRUE(workers.installs.empty()) << "exiting for the installer would leave the run half done";
    EXPECT_EQ(state.status, UpdateStatus(status::Available{sample_release("0.2.0")}));
    EXPECT_EQ(state.notice, "Finish or wait for the running jobs before installing the update");

    // The refusal kept the release in the status, so the same state can install as soon as the
    // jobs are done, without another check.
    start_install(state, workers, false);
    EXPECT_EQ(workers.installs.size(), 1U);
    EXPECT_FALSE(state.notice.has_value()) << "the notice goes once the status moves";
}

// In the table, an empty expected stands for a successful install and leads to Installed; an
// unexpected carries the text that InstallFailed then shows unchanged.
TEST(PollInstall, AppliesFinishedOnlyAfterTheProgressQueuedBeforeIt) {
    const struct {
        const char* why;
        std::expected<void, std::string> outcome;
        UpdateStatus status;
    } cases[] = {
        {"success", {}, status::Installed{}},
        {"failure", std::unexpected(std::string("Download request failed with status: 404 Not Found")),
         status::InstallFailed{"Download request failed with status: 404 Not Found"}},
    };
    for (const auto& row : cases) {
        FakeUpdateWorkers workers;
        UpdateManagerState state = available_state(workers);
        start_install(state, workers, false);
        // This reference points into the vector, so no further install may be started while it is
        // in use: a push_back could move the senders.
        auto& worker = workers.installs[0];
        worker.send(install_message::Progress{progress(0, UpdatePhase::Preparing)});
        worker.send(install_message::Progress{progress(10)});
        // Two messages are waiting and one poll takes both, so the status ends at 10 bytes in
        // Downloading and not at 0 bytes in Preparing.
        poll_update_channels(state);
        EXPECT_EQ(state.status, UpdateStatus(status::Installing{progress(10)})) << row.why << ": the newest progress";
        EXPECT_TRUE(state.install_rx.has_value()) << row.why;

        worker.send(install_message::Progress{progress(500)});
        worker.send(install_message::Progress{progress(1000, UpdatePhase::Verifying)});
        worker.send(install_message::Finished{row.outcome});
        on_update_close(state);  // closing the window stops nothing
        // Three messages are waiting: 500 bytes, 1000 bytes while verifying, then Finished. If a
        // poll stopped after the first, the status would still be Installing; if Finished did not
        // come last, progress would overwrite the outcome.
        poll_update_channels(state);
        EXPECT_EQ(state.status, row.status) << row.why << ": progress then Finished in one poll";
        EXPECT_FALSE(state.install_rx.has_value()) << row.why;
    }
}

TEST(PollInstall, AFailedInstallAllowsANewCheckAndInstall) {
    FakeUpdateWorkers workers;
    UpdateManagerState state = available_state(workers);
    start_install(state, workers, false);
    workers.installs[0].send(install_message::Finished{std::unexpected(std::string("signature verification failed"))});
    poll_update_channels(state);
    check_now(state, workers);
    // The newest sender belongs to the check just started; the one before it served
    // available_state.
    workers.checks.back().send(UpdateCheckResult(sample_release("0.2.0")));
    poll_update_channels(state);
    start_install(state, workers, false);
    EXPECT_EQ(workers.installs.size(), 2U);
}

}  // namespace
}  // namespace sorvel
