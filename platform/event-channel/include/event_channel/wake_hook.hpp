#pragma once

// A function that any thread may fire to wake the loop that drains a channel.

#include <functional>
#include <mutex>

namespace event_channel {

class WakeHook {
public:
    // Replaces the function; an empty one turns waking off.
    void set(std::function<void()> wake);
    // Calls the function, if any, on the calling thread, outside any lock of the channel.
    void fire() const;

private:
    mutable std::mutex mutex_;
    std::function<void()> wake_;
};

}  // namespace event_channel
