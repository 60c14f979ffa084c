/*
 * Keeps the function under a lock but calls a copy of it after unlocking, so the function may
 * itself call set without deadlocking.
 */
#include "event_channel/wake_hook.hpp"

#include <utility>

namespace event_channel {

void WakeHook::set(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

void WakeHook::fire() const {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        wake = wake_;
    }
    if (wake) wake();
}

}  // namespace event_channel
