/*
 * Joins the window's page to the state behind it in a loop. render() builds an AppView over the
 * runtime's own members and hands it to app(); the view's emit leads back into apply(), which
 * changes the store, shell_ or the update manager. Job events come back through channel_ and enter
 * the store in drain_job_events(). Store writes reach the page through the listener that attach()
 * registers, while changes to shell_ and the update manager have no listener, so the code making
 * them must call request_render() itself.
 */
#include "ui/app_runtime.hpp"

#include <algorithm>
#include <cstdio>

#include "events/reducer.hpp"
#include "learn/learn_actions.hpp"
#include "projects/project_dialog_actions.hpp"
#include "state/provide_app_state.hpp"
#include "ui/app.hpp"
#include "ui/build_settings.hpp"
#include "ui/footer.hpp"
#include "ui_style/style_texts.hpp"
#include "variant_support/overloaded.hpp"
#include "wizard/wizard_actions.hpp"

namespace ovik::ui {

namespace {

using variant_support::Overloaded;

std::pair<JobSender, JobReceiver> job_channel() { return event_channel::channel<JobEvent>(); }

}  // namespace

AppRuntime::AppRuntime(AppServices services, AppAssets assets)
    : AppRuntime(std::move(services), assets, std::optional<AppState>()) {}

// The optional wrapper selects the private constructor; a plain AppState would match this
// constructor again and make it delegate to itself.
AppRuntime::AppRuntime(AppServices services, AppAssets assets, AppState initial)
    : AppRuntime(std::move(services), assets, std::optional<AppState>(std::move(initial))) {}

// The body reads services_, since the parameter has already been moved from.
AppRuntime::AppRuntime(AppServices services, AppAssets assets, std::optional<AppState> initial)
    : services_(std::move(services)), channel_(job_channel()) {
    if (initial) {
        store_ = std::make_unique<AppStore>(std::move(*initial));
    } else {
        provide_app_state(store_, services_.effects);
    }
    // Dereferences store_, so it has to come after the branch that fills it.
    controller_ = std::make_unique<Controller>(Controller{*store_, channel_.first, services_.runner, services_.effects});
    // The string views are copied into strings, so the resources own their text.
    resources_ = AppResources{
        .stylesheet = std::string(assets.stylesheet),
        .icon_font_stylesheet = std::string(assets.icon_font_stylesheet),
        .icon_data_url = ui_style::png_data_url(assets.icon_png),
        .maker_name = build::maker_name,
        .maker_site = build::maker_site,
        .version = build::version,
    };
    // Threads of its own are made just when the services bring none, so update_workers_ is set
    // either way and later code uses it without a check.
    if (services_.update_workers == nullptr) own_update_workers_ = std::make_unique<sorvel::ThreadUpdateWorkers>();
    update_workers_ = services_.update_workers != nullptr ? services_.update_workers : own_update_workers_.get();
    update_manager_ = sorvel::make_update_manager_state(sorvel::built_in_update_config());
}

// Either sign is enough: a run folder still in flight counts even when no job has the Processing
// status, and the other way round.
bool jobs_running(const AppState& state) {
    return !state.run_folders_in_flight.empty() ||
           std::ranges::any_of(state.jobs, [](const SourceJob& job) { return status_is<job_status::Processing>(job.status); });
}

AppRuntime::~AppRuntime() {
    // The listener captures this, so it must not stay registered; subscription_ is empty if
    // attach() was never called.
    if (subscription_) store_->unsubscribe(*subscription_);
}

std::vector<web_view::Node> AppRuntime::render() {
    // The version starts empty, so the first render computes the folders; later renders reuse them
    // until the count of completed writes moves.
    if (folders_in_use_version_ != store_->completed_writes()) {
        folders_in_use_ = folders_in_use(store_->read());
        folders_in_use_version_ = store_->completed_writes();
    }
    // The view holds references and pointers to members of the runtime, so it must not outlive it.
    const AppView view{
        .state = store_->read(),
        .shell = shell_,
        .resources = resources_,
        .update_manager = update_manager_,
        .theme = theme_,
        .year = utc_year(services_.clock()),
        .emit = [this](UiAction action) { apply(action); },
        .selected_analysis = &analysis_memo_.get(store_->read(), store_->completed_writes()),
        .folders_in_use = &folders_in_use_,
    };
    return app(view);
}

void AppRuntime::attach(web_view::Root& root) {
    root_ = &root;
    // A second attach() swaps the root but adds no second listener, because the listener looks up
    // root_ at each call.
    if (!subscription_) {
        subscription_ = store_->subscribe([this] {
            request_render();
            // The columns' effect sees every published state; a write it makes tells the
            // listeners again, and then its guards stop it.
            auto services = columns_services();
            reload_history_if_open(services);
        });
    }
}

// Made afresh for each use; it refers to the runtime's controller and column view state, so
// changes made through it land in the runtime.
ColumnsServices AppRuntime::columns_services() {
    return ColumnsServices{*controller_, services_.folder_picker, shell_.columns, [this] { request_render(); }};
}

void AppRuntime::request_render() {
    // Before attach() the request is dropped, but the change itself stays and shows in the next
    // render().
    if (root_ != nullptr) root_->request_render();
}

void AppRuntime::apply(const UiAction& action) {
    std::visit(Overloaded{
                   [&](const ui_action::OpenProjectDialog&) { open_project_dialog(*controller_); },
                   [&](const ui_action::OpenWizard&) { open_wizard_dialog(*store_); },
                   [&](const ui_action::OpenLearn&) { open_learn_dialog(*store_); },
                   [&](const ui_action::OpenAbout&) {
                       shell_.about_open = true;
                       request_render();
                   },
                   [&](const ui_action::SetAboutOpen& set) {
                       shell_.about_open = set.open;
                       if (!set.open) shell_.licenses_open = false;  // the next opening starts without it
                       request_render();
                   },
                   [&](const ui_action::SetLicensesOpen& set) {
                       // The licences flag can become true only while About is open: a request to
                       // open it with about_open false leaves it false.
                       shell_.licenses_open = set.open && shell_.about_open;
                       request_render();
                   },
                   [&](const ui_action::OpenLink& link) {
                       if (services_.link_opener == nullptr) return;
                       // A failure goes to stderr alone; the window's state does not change.
                       if (auto opened = services_.link_opener->open(link.url); !opened) {
                           std::fprintf(stderr, "could not open %s: %s\n", link.url.c_str(), opened.error().c_str());
                       }
                   },
                   [&](const ui_action::CheckForUpdates&) {
                       sorvel::check_now(update_manager_, *update_workers_);
                       request_render();
                   },
                   [&](const ui_action::InstallUpdate&) {
                       // Whether jobs run is read at the moment of the press, not taken from the
                       // last render.
                       sorvel::start_install(update_manager_, *update_workers_, jobs_running(store_->read()));
                       request_render();
                   },
                   [&](const ui_action::CloseUpdateWindow&) {
                       sorvel::on_update_close(update_manager_);
                       request_render();
                   },
                   [&](const DialogAction& dialog) { apply_dialog_action(*controller_, dialog); },
                   [&](const ColumnAction& column) {
                       auto services = columns_services();
                       apply_column_action(column, services);
                   },
               },
               action);
}

void AppRuntime::tick_updates() {
    update_tick_.tick(update_manager_, *update_workers_);
    request_render();
}

std::size_t AppRuntime::drain_job_events() {
    return ovik::drain_job_events(*store_, channel_.second, controller_->effects);
}

}  // namespace ovik::ui
