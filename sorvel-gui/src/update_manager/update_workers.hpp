#pragma once

// The check and install workers. Each runs on a thread of its own, owns copies of what it was
// started with and reports only over its channel. A worker always ends by sending: its body catches
// everything, so no failure ends the program or leaves the window waiting for a message that never
// comes; and the updater's time-outs make a dead server a failure, not a wait.

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "event_channel/channel.hpp"
#include "update_manager/update_config.hpp"
#include "update_manager/update_records.hpp"
#include "updater/updater.hpp"

namespace sorvel {

// How the workers reach the network and the installer. The program uses the defaults; tests pass
// their own CA, shorter time-outs or an installer start of their own.
struct UpdaterEnvironment {
    updater::HttpsClientOptions client;
    updater::UpdaterLimits limits;
    // Starts the installer from verified bytes; where it returns, it returns the failure.
    std::function<std::expected<void, std::string>(const updater::UpdateRecord&, std::string_view)> start_installer;

    UpdaterEnvironment();
};

// The check worker's body: sends exactly one UpdateCheckResult.
void run_update_check(const UpdateConfig& config, const UpdaterEnvironment& environment,
                      const event_channel::Sender<UpdateCheckResult>& sender);

// The install worker's body: Preparing, Downloading (after every read), Verifying, Installing, then
// one Finished. Nothing is written or started before the signature has been verified.
void run_update_install(const UpdateConfig& config, const UpdateRelease& release,
                        const UpdaterEnvironment& environment, const event_channel::Sender<InstallMessage>& sender);

// Starts workers and hands back the receiving ends of their channels.
class UpdateWorkers {
public:
    virtual ~UpdateWorkers() = default;
    virtual event_channel::Receiver<UpdateCheckResult> spawn_update_check(const UpdateConfig& config) = 0;
    virtual event_channel::Receiver<InstallMessage> spawn_update_install(const UpdateConfig& config,
                                                                         const UpdateRelease& release) = 0;
};

// One detached thread per worker. A thread that cannot be started gives a failure message on the
// channel at once.
class ThreadUpdateWorkers final : public UpdateWorkers {
public:
    explicit ThreadUpdateWorkers(UpdaterEnvironment environment = {}) : environment_(std::move(environment)) {}
    event_channel::Receiver<UpdateCheckResult> spawn_update_check(const UpdateConfig& config) override;
    event_channel::Receiver<InstallMessage> spawn_update_install(const UpdateConfig& config,
                                                                 const UpdateRelease& release) override;

private:
    UpdaterEnvironment environment_;
};

}  // namespace sorvel
