#pragma once

// Wakes the GLib main loop from any thread to run a function there: a job thread fires it after
// each send and never waits for the UI. Wakes made while one is pending are merged into one run.

#include <functional>
#include <memory>

namespace web_view_gtk {

class MainLoopWake {
public:
    explicit MainLoopWake(std::function<void()> on_main_loop);
    ~MainLoopWake();
    MainLoopWake(const MainLoopWake&) = delete;
    MainLoopWake& operator=(const MainLoopWake&) = delete;

    // A function for any thread; harmless after this object is gone.
    std::function<void()> waker() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace web_view_gtk
