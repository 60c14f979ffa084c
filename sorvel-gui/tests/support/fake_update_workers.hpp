#pragma once

// Workers that start nothing: the test holds the sending ends and plays the worker's part.

#include <string>
#include <utility>
#include <vector>

#include "update_manager/update_manager_state.hpp"
#include "update_manager/update_workers.hpp"

namespace sorvel_test {

class FakeUpdateWorkers final : public sorvel::UpdateWorkers {
public:
    event_channel::Receiver<sorvel::UpdateCheckResult> spawn_update_check(const sorvel::UpdateConfig&) override {
        auto [sender, receiver] = event_channel::channel<sorvel::UpdateCheckResult>();
        checks.push_back(std::move(sender));
        return std::move(receiver);
    }
    event_channel::Receiver<sorvel::InstallMessage> spawn_update_install(
        const sorvel::UpdateConfig&, const sorvel::UpdateRelease& release) override {
        auto [sender, receiver] = event_channel::channel<sorvel::InstallMessage>();
        installs.push_back(std::move(sender));
        install_releases.push_back(release);
        return std::move(receiver);
    }

    std::vector<event_channel::Sender<sorvel::UpdateCheckResult>> checks;  // one per check started
    std::vector<event_channel::Sender<sorvel::InstallMessage>> installs;   // one per install started
    std::vector<sorvel::UpdateRelease> install_releases;
};

inline sorvel::UpdateRelease sample_release(std::string version) {
    sorvel::UpdateRelease release;
    release.version = version;
    release.update.version = version;
    release.update.download_url = "https://packages.example.invalid/ovik-" + version + ".exe";
    release.date = "2026-03-01T10:00:00Z";
    release.notes = "Notes of " + version;
    return release;
}

// A manager state for a feed no test reaches, before any tick.
inline sorvel::UpdateManagerState fresh_state() {
    return sorvel::make_update_manager_state(
        sorvel::UpdateConfig{{"https://feed.example.invalid/update.json"}, "key", "0.1.6"});
}

}  // namespace sorvel_test
