#pragma once

// The real worker threads, with a signal each time one of them sends: a test that drives the tick
// waits for that signal and ticks once more, instead of ticking on a clock until the status moves.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "update_manager/update_workers.hpp"

namespace sorvel_test {

class SignallingUpdateWorkers final : public sorvel::UpdateWorkers {
public:
    // `on_send` also runs on the sending thread after every send: a test on a main loop wakes the
    // loop there.
    explicit SignallingUpdateWorkers(sorvel::UpdaterEnvironment environment, std::function<void()> on_send = {})
        : threads_(std::move(environment)), signal_(std::make_shared<Signal>()) {
        signal_->on_send = std::move(on_send);
    }

    event_channel::Receiver<sorvel::UpdateCheckResult> spawn_update_check(const sorvel::UpdateConfig& config) override {
        return watched(threads_.spawn_update_check(config));
    }
    event_channel::Receiver<sorvel::InstallMessage> spawn_update_install(const sorvel::UpdateConfig& config,
                                                                         const sorvel::UpdateRelease& release) override {
        return watched(threads_.spawn_update_install(config, release));
    }

    // Waits until a worker has sent since the last wait, however long that takes.
    void wait_for_message() {
        std::unique_lock lock(signal_->mutex);
        signal_->changed.wait(lock, [&] { return signal_->sent > signal_->seen; });
        signal_->seen = signal_->sent;
    }
    // Whether a worker has sent since the last look, without waiting, for a test that runs a main loop.
    bool take_message() {
        std::lock_guard lock(signal_->mutex);
        const bool sent = signal_->sent > signal_->seen;
        signal_->seen = signal_->sent;
        return sent;
    }

private:
    struct Signal {
        std::mutex mutex;
        std::condition_variable changed;
        std::uint64_t sent = 0;
        std::uint64_t seen = 0;
        std::function<void()> on_send;

        void fire() {
            {
                std::lock_guard lock(mutex);
                ++sent;
            }
            changed.notify_all();
            if (on_send) on_send();
        }
    };

    // A message sent before the hook was set is queued already: handing the receiver out counts as
    // a send, so the next wait returns at once and the tick takes it.
    template <class Message>
    event_channel::Receiver<Message> watched(event_channel::Receiver<Message> receiver) {
        receiver.set_wake([signal = signal_] { signal->fire(); });
        signal_->fire();
        return receiver;
    }

    sorvel::ThreadUpdateWorkers threads_;
    std::shared_ptr<Signal> signal_;  // shared with the hooks, which may outlive these workers
};

}  // namespace sorvel_test
