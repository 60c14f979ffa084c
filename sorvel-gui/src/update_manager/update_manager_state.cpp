/*
 * Moves the update manager from one status to the next. The actions start a worker and keep the
 * receiver it returns; poll_update_channels later turns what has arrived there into the next
 * status, so it has to be called again and again for a started check or install to be seen to end.
 * Status changes go through set_status, which also drops the notice that belonged to the old
 * status.
 */
#include "update_manager/update_manager_state.hpp"

#include <utility>

namespace sorvel {
namespace {

bool busy(const UpdateManagerState& state) {
    return std::holds_alternative<status::Checking>(state.status) ||
           std::holds_alternative<status::Installing>(state.status);
}

void set_status(UpdateManagerState& state, UpdateStatus status) {
    state.status = std::move(status);
    state.notice.reset();
}

// Does not test for running work itself; callers must first make sure that busy() is false.
void start_check(UpdateManagerState& state, UpdateWorkers& workers, bool manual) {
    set_status(state, status::Checking{});
    state.manual_check = manual;
    state.check_rx.reset();  // a result an older worker sends later is lost
    state.check_rx.emplace(workers.spawn_update_check(state.config));
}

}  // namespace

UpdateManagerState make_update_manager_state(UpdateConfig config) {
    UpdateManagerState state;
    state.config = std::move(config);
    return state;
}

void check_now(UpdateManagerState& state, UpdateWorkers& workers) {
    if (busy(state)) return;
    start_check(state, workers, true);
    state.window_visible = true;
}

void start_pending_check(UpdateManagerState& state, UpdateWorkers& workers) {
    if (!state.auto_check_requested || busy(state)) return;  // the request waits for the next tick
    // Cleared before the start, so one request leads to one check.
    state.auto_check_requested = false;
    start_check(state, workers, false);
}

void start_install(UpdateManagerState& state, UpdateWorkers& workers, bool jobs_running) {
    const auto* available = std::get_if<status::Available>(&state.status);
    if (available == nullptr) return;
    // The status stays Available after a refusal, so the install can be tried again once the jobs
    // are done.
    if (jobs_running) {
        state.notice = std::string(install_blocked_by_jobs_notice);
        return;
    }
    // This must be a copy: `available` points into state.status, which the next line overwrites.
    UpdateRelease release = available->release;
    set_status(state, status::Installing{UpdateProgress{std::nullopt, std::nullopt, 0, UpdatePhase::Preparing}});
    state.install_rx.reset();
    state.install_rx.emplace(workers.spawn_update_install(state.config, release));
}

void poll_update_channels(UpdateManagerState& state) {
    if (state.check_rx) {
        if (auto result = state.check_rx->try_recv()) {
            // A check sends a single message, so its receiver is dropped here and later polls skip
            // this block. The result was already moved out.
            state.check_rx.reset();
            if (!result->has_value()) {
                set_status(state, status::CheckFailed{result->error()});
            } else if (!result->value()) {
                // The check succeeded but its optional is empty: there is no newer release.
                set_status(state, status::UpToDate{});
            } else {
                set_status(state, status::Available{std::move(*result->value())});
                // A manual check opened the window when it started; if the user has closed it
                // since, it stays closed.
                if (!state.manual_check) state.window_visible = true;
            }
        }
    }

    if (state.install_rx) {
        // The outcome is held until the drain is over, because resetting install_rx inside the
        // callback would destroy the receiver while its own drain is still running.
        std::optional<std::expected<void, std::string>> finished;
        // Only what is queued now: a worker sending progress for every read cannot keep the UI here.
        state.install_rx->drain([&](InstallMessage message) {
            if (auto* progress = std::get_if<install_message::Progress>(&message)) {
                set_status(state, status::Installing{progress->progress});
            } else {
                finished = std::move(std::get<install_message::Finished>(message).outcome);
            }
        });
        if (finished) {
            state.install_rx.reset();
            if (finished->has_value()) {
                set_status(state, status::Installed{});
            } else {
                set_status(state, status::InstallFailed{finished->error()});
            }
        }
    }
}

void on_update_close(UpdateManagerState& state) { state.window_visible = false; }

}  // namespace sorvel
