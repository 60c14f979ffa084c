// The workers' own checks of the configuration, before anything is contacted.

#include "update_manager/update_workers.hpp"

#include <gtest/gtest.h>

namespace sorvel {
namespace {

// Runs the check on the calling thread, so whatever it sends is already in the channel when
// try_recv looks, and no waiting is needed.
UpdateCheckResult check_with(UpdateConfig config) {
    auto [sender, receiver] = event_channel::channel<UpdateCheckResult>();
    run_update_check(config, UpdaterEnvironment{}, sender);
    auto result = receiver.try_recv();
    EXPECT_TRUE(result.has_value()) << "a check always sends its one result";
    EXPECT_FALSE(receiver.try_recv().has_value()) << "and only one";
    // When nothing was sent, the caller gets an error text in place of a read from an empty
    // optional, so its own comparison then fails with something readable.
    return result ? std::move(*result) : UpdateCheckResult(std::unexpected(std::string("nothing sent")));
}

TEST(RunUpdateCheck, RefusesABadConfigurationWithItsTexts) {
    const struct {
        const char* why;
        UpdateConfig config;
        // Two rows stop after the colon, leaving the URL parser's own reason open. The others
        // spell out their text.
        std::string error;  // the message starts with this
    } cases[] = {
        {"no feed address in this build: nothing to contact", {{}, "key", "0.1.6"},
         "Updater does not have any endpoints set."},
        {"current version", {{"https://feed.example.invalid/u.json"}, "key", "0.1"},
         "invalid current_version '0.1': expected three dot-separated numbers, found '0.1'"},
        {"plain http", {{"http://feed.example.invalid/u.json"}, "key", "0.1.6"},
         "invalid update endpoint 'http://feed.example.invalid/u.json': only https URLs are allowed"},
        {"not a URL", {{"feed example"}, "key", "0.1.6"}, "invalid update endpoint 'feed example': "},
        {"the first bad entry wins", {{"https:// bad", "http://later.invalid/"}, "key", "0.1.6"},
         "invalid update endpoint 'https:// bad': "},
    };
    for (const auto& row : cases) {
        const auto result = check_with(row.config);
        // An assertion that stops, because error() may not be called on a result that holds a
        // value.
        ASSERT_FALSE(result.has_value()) << row.why;
        EXPECT_TRUE(result.error().starts_with(row.error)) << row.why << ": " << result.error();
    }
}

TEST(ThreadUpdateWorkers, ACheckOnItsOwnThreadSendsItsResult) {
    ThreadUpdateWorkers workers;
    // With no endpoints the check ends without network use, so only the thread and its channel are
    // tried here. The outer has_value below says that something arrived, the inner one whether the
    // check succeeded.
    auto receiver = workers.spawn_update_check(UpdateConfig{{}, "", "0.1.6"});
    const auto result = receiver.recv();
    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(result->has_value());
    EXPECT_EQ(result->error(), "Updater does not have any endpoints set.");
}

}  // namespace
}  // namespace sorvel
