#pragma once

// What the root component owns for the whole run, made on its first render in this order: the
// application state (from the project memory), the job-event channel with its loop, the icon's
// data URL, the update manager's state and the About flag. It renders `App`, carries out the
// actions the page emits, and applies job events: one at a time, in arrival order, each under a
// write of its own, on the UI thread. The host calls tick_updates every 500 ms on the UI thread,
// the first time as soon as the page is mounted.
//
// The host wakes the UI thread when a job sends (set the receiver's wake hook to the host's
// main-loop wake) and then calls drain_job_events; a job thread never waits for the UI.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "actions/controller.hpp"
#include "events/job_event.hpp"
#include "job_runner/runner.hpp"
#include "link_opener/link_opener.hpp"
#include "state/app_state.hpp"
#include "ui/app_assets.hpp"
#include "ui/analysis_memo.hpp"
#include "ui/app_view.hpp"
#include "ui/column_actions.hpp"
#include "ui/ui_action.hpp"
#include "update_manager/update_tick.hpp"
#include "update_manager/update_workers.hpp"
#include "web_view/folder_picker.hpp"
#include "web_view/node.hpp"
#include "web_view/root.hpp"

namespace ovik::ui {

struct AppServices {
    job_runner::JobRunner& runner;
    web_view::FolderPicker& folder_picker;
    std::function<std::chrono::system_clock::time_point()> clock = [] { return std::chrono::system_clock::now(); };
    // The project memory, for the start-up state, the controller's actions, the job events' effects
    // and the jobs alike.
    EffectContext effects;
    // The update check and install threads; none: threads of the runtime's own.
    sorvel::UpdateWorkers* update_workers = nullptr;
    // The default browser for the About dialog's links; none: links open nothing.
    link_opener::LinkOpener* link_opener = nullptr;
};

// A process or rollback job is in flight: installing an update now (which ends the program) would
// leave its run half done.
bool jobs_running(const AppState& state);

class AppRuntime {
public:
    // The state from the project memory the services name (load_initial_state).
    AppRuntime(AppServices services, AppAssets assets);
    // A given state, for tests.
    AppRuntime(AppServices services, AppAssets assets, AppState initial);
    AppRuntime(const AppRuntime&) = delete;
    AppRuntime& operator=(const AppRuntime&) = delete;
    ~AppRuntime();

    // The root component.
    std::vector<web_view::Node> render();
    // Every state write and every change of the window's own state asks this root for a render.
    void attach(web_view::Root& root);

    void apply(const UiAction& action);
    // Applies every job event queued now; returns how many.
    std::size_t drain_job_events();
    // One pass of the update manager's 500 ms tick, then a render.
    void tick_updates();

    AppStore& store() { return *store_; }
    ShellState& shell() { return shell_; }
    sorvel::UpdateManagerState& update_manager() { return update_manager_; }
    const AppResources& resources() const { return resources_; }
    Controller& controller() { return *controller_; }
    const AnalysisMemo& analysis_memo() const { return analysis_memo_; }
    JobReceiver& receiver() { return channel_.second; }
    // A clone of the sending end, as components and jobs get it.
    JobSender sender() const { return channel_.first; }

private:
    // Without an initial state, the state from the project memory.
    AppRuntime(AppServices services, AppAssets assets, std::optional<AppState> initial);
    void request_render();
    ColumnsServices columns_services();

    AppServices services_;
    std::unique_ptr<AppStore> store_;
    std::pair<JobSender, JobReceiver> channel_;  // the root keeps a sender for the whole run
    std::unique_ptr<Controller> controller_;
    AppResources resources_;
    const sorvel::Theme theme_ = sorvel::default_theme();
    std::unique_ptr<sorvel::UpdateWorkers> own_update_workers_;
    sorvel::UpdateWorkers* update_workers_ = nullptr;
    sorvel::UpdateManagerState update_manager_;
    sorvel::UpdateTick update_tick_;
    ShellState shell_;
    AnalysisMemo analysis_memo_;
    // Made again only when the state changed: it may resolve folders on disk.
    FoldersInUse folders_in_use_;
    std::optional<std::uint64_t> folders_in_use_version_;
    web_view::Root* root_ = nullptr;
    std::optional<state_store::Listeners::Id> subscription_;
};

}  // namespace ovik::ui
