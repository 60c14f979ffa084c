/*
 * Checks the configuration that built_in_update_config returns in either of its two forms, with
 * one feed or with none.
 */
#include "update_manager/update_config.hpp"

#include <gtest/gtest.h>

#include "update_manager/update_workers.hpp"

namespace sorvel {
namespace {

TEST(BuiltInUpdateConfig, NamesTheRunningVersionAndAtMostTheOneFeed) {
    const UpdateConfig config = built_in_update_config();
    EXPECT_EQ(config.current_version, "0.1.6");
    ASSERT_LE(config.endpoints.size(), 1U);
    // A feed has to use https and come with a key.
    if (!config.endpoints.empty()) {
        EXPECT_TRUE(config.endpoints[0].starts_with("https://"));
        EXPECT_FALSE(config.pubkey.empty());
        return;
    }
    // A build without a feed address: the check says so and contacts nothing.
    auto [sender, receiver] = event_channel::channel<UpdateCheckResult>();
    // The result must be queued by the time run_update_check returns, because try_recv is called
    // once and nothing here waits.
    run_update_check(config, UpdaterEnvironment{}, sender);
    const auto result = receiver.try_recv();
    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(result->has_value());
    EXPECT_EQ(result->error(), "Updater does not have any endpoints set.");
}

}  // namespace
}  // namespace sorvel
