#include "web_view_gtk/main_loop_wake.hpp"

#include <glib.h>

#include <atomic>

namespace web_view_gtk {

struct MainLoopWake::Shared {
    std::function<void()> on_main_loop;
    std::atomic<bool> pending{false};
    bool alive = true;  // read and written on the main loop's thread only
};

MainLoopWake::MainLoopWake(std::function<void()> on_main_loop) : shared_(std::make_shared<Shared>()) {
    shared_->on_main_loop = std::move(on_main_loop);
}

MainLoopWake::~MainLoopWake() { shared_->alive = false; }

std::function<void()> MainLoopWake::waker() const {
    return [shared = shared_] {
        if (shared->pending.exchange(true)) return;  // a run is already on its way
        auto* held = new std::shared_ptr<Shared>(shared);
        // The same priority as a render: a busy sender cannot starve the renders (or the user's
        // input, which comes first), and a render follows each drained batch.
        g_idle_add_full(
            G_PRIORITY_DEFAULT_IDLE,
            [](gpointer data) -> gboolean {
                auto& s = *static_cast<std::shared_ptr<Shared>*>(data);
                // Cleared first: a wake during the run schedules another run.
                s->pending = false;
                if (s->alive) s->on_main_loop();
                return G_SOURCE_REMOVE;
            },
            held, [](gpointer data) { delete static_cast<std::shared_ptr<Shared>*>(data); });
    };
}

}  // namespace web_view_gtk
