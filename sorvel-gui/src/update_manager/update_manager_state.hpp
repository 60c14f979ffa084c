#pragma once

// The update manager's state and the actions on it. Everything runs on the UI thread, inside one
// write of the state; no action waits: workers are started and forgotten, and their messages are
// taken from the channels without blocking.
//
// The window opens by itself only when the automatic start-up check finds a newer version; "Check
// Now" opens it too, and only "Close" closes it. A failed or empty automatic check shows nothing.

#include <optional>
#include <string>
#include <string_view>

#include "event_channel/channel.hpp"
#include "update_manager/update_config.hpp"
#include "update_manager/update_records.hpp"
#include "update_manager/update_workers.hpp"

namespace sorvel {

struct UpdateManagerState {
    std::optional<event_channel::Receiver<UpdateCheckResult>> check_rx;
    std::optional<event_channel::Receiver<InstallMessage>> install_rx;
    UpdateStatus status = status::Idle{};
    UpdateConfig config;
    bool manual_check = true;  // the running or last check was "Check Now"
    bool window_visible = false;
    bool auto_check_requested = false;
    // A refusal to show in the window's status line, beside the status; cleared when the status moves.
    std::optional<std::string> notice;
};

// Shown when "Install Update" is pressed while a rename or rollback job runs: the installer ends
// the program, which would leave that run half done.
inline constexpr std::string_view install_blocked_by_jobs_notice =
    "Finish or wait for the running jobs before installing the update";

// The start values, with the given configuration.
UpdateManagerState make_update_manager_state(UpdateConfig config);

// "Check Now": nothing while Checking or Installing; otherwise starts a check and opens the window.
void check_now(UpdateManagerState& state, UpdateWorkers& workers);

// Starts the automatic check once it was asked for and no check or install runs; the window stays
// as it is.
void start_pending_check(UpdateManagerState& state, UpdateWorkers& workers);

// "Install Update": only from Available. While a job of the program runs (`jobs_running`), nothing
// starts and the notice says why.
void start_install(UpdateManagerState& state, UpdateWorkers& workers, bool jobs_running);

// Takes what the workers have sent, without waiting: at most one check result, and every install
// message queued now (a Finished is applied only after the progress queued before it).
void poll_update_channels(UpdateManagerState& state);

// "Close": hides the window and changes nothing else; a running install goes on behind it.
void on_update_close(UpdateManagerState& state);

}  // namespace sorvel
