/*
 * Opens the application's runtime in a GTK window around a WebKit page and lets a benchmark wait
 * for it, script it and time it. Job events wake the main loop, whose callback drains them into
 * the runtime, while renders reach the page through the host's root and are timed there by the
 * probe. All waiting turns the main loop in spin_until, which run and settle both rely on, so
 * these calls belong on the thread that owns the loop.
 */
#include "window/bench_window.hpp"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/clip_files.hpp"
#include "ui/app_assets.hpp"

namespace ovik::bench {
namespace {

// Replaces the page's entry point with one that notes, for every batch, when it arrived, when it
// was applied, and when the next frame began and was laid out. Reading the layout at the start
// of that frame only moves work the frame would do anyway.
constexpr const char* probe_script = R"(
  if (window.ovikProbe) return '';
  const real = window.ovikView;
  const batches = [];
  window.ovikProbe = { batches };
  window.ovikView = Object.freeze(Object.assign({}, real, {
    apply(ops) {
      const batch = { arrived: performance.now(), applied: 0, frame: 0, laid_out: 0 };
      const faults = real.apply(ops);
      batch.applied = performance.now();
      batches.push(batch);
      requestAnimationFrame(() => {
        batch.frame = performance.now();
        void document.body.offsetHeight;
        batch.laid_out = performance.now();
      });
      return faults;
    },
  }));
  return '';
)";

// The web processes that are children of this process.
std::vector<int> web_processes() {
    std::vector<int> pids;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return pids;
    const int self = getpid();
    while (dirent* entry = readdir(proc)) {
        const int pid = std::atoi(entry->d_name);
        // Names that are not numbers, such as "self", give 0 here and are passed over.
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The name in parentheses may itself hold spaces or parentheses, so its end is the last
        // ')' on the line. A process that exited meanwhile leaves the line empty and is skipped.
        const auto open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        const std::string name = line.substr(open + 1, close - open - 1);
        // From "42 (a b) S 7" this leaves "S 7", the state and the parent's id.
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        int parent = 0;
        rest >> state >> parent;
        // The kernel cuts the name to 15 characters, hence the missing final "s".
        if (parent == self && name.starts_with("WebKitWebProces")) pids.push_back(pid);
    }
    closedir(proc);
    return pids;
}

}  // namespace

BenchWindow::BenchWindow(std::optional<AppState> initial) {
    // Taken before the view exists, so that web_process_peak_bytes can tell this window's process
    // from those of earlier windows.
    web_processes_before_ = web_processes();
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window_, "Morva | Ovik");
    gtk_window_set_default_size(window_, 1440, 900);
    const auto assets = ui::app_assets();
    ui::AppServices services{runner_, picker_};
    runtime_ = initial ? std::make_unique<ui::AppRuntime>(std::move(services), assets, std::move(*initial))
                       : std::make_unique<ui::AppRuntime>(std::move(services), assets);
    host_ = std::make_unique<web_view_gtk::GtkHost>([this] { return runtime_->render(); });
    runtime_->attach(host_->root());
    wake_ = std::make_unique<web_view_gtk::MainLoopWake>([this] {
        const auto start = Clock::now();
        runtime_->drain_job_events();
        event_time_ += Clock::now() - start;
    });
    runtime_->receiver().set_wake(wake_->waker());
    gtk_widget_set_size_request(host_->widget(), 1100, 700);
    gtk_container_add(GTK_CONTAINER(window_), host_->widget());
    gtk_widget_show_all(GTK_WIDGET(window_));
    // The probe wraps window.ovikView, so the page must have loaded first.
    spin_until([&] { return host_->settled(); });
    run(probe_script);
    settle();
    // Drops the batches of the opening, so the caller's first take_batches holds only its own
    // work.
    take_batches();
}

BenchWindow::~BenchWindow() {
    // The receiver lets go of the waker before the object behind it is destroyed. The host goes
    // before the runtime because its render callback dereferences runtime_.
    runtime_->receiver().set_wake(nullptr);
    wake_.reset();
    gtk_widget_destroy(GTK_WIDGET(window_));
    host_.reset();
    runtime_.reset();
}

void BenchWindow::spin_until(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::minutes(1);
    // The iteration below blocks until some source is due; this tick makes it return about every 5
    // ms, so the condition and the deadline are checked even when nothing else happens.
    const guint tick = g_timeout_add(5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!done()) {
        if (Clock::now() > deadline) {
            std::fputs("benchmark: the window did not get there within a minute\n", stderr);
            std::abort();
        }
        g_main_context_iteration(nullptr, TRUE);
    }
    g_source_remove(tick);
}

void BenchWindow::settle() {
    for (;;) {
        spin_until([&] { return host_->settled(); });
        // A page report during the two frames may cause another render: if the count goes from 7
        // to 8, the loop starts over.
        const auto renders = render_costs().renders;
        run("return new Promise(done => requestAnimationFrame(() => requestAnimationFrame(() => done(''))));");
        if (host_->settled() && render_costs().renders == renders) return;
    }
}

std::string BenchWindow::run(const std::string& body, const std::string& arg) {
    // The callback writes to this local by reference, which holds because spin_until returns only
    // once it is set, or aborts.
    std::optional<std::expected<std::string, std::string>> result;
    host_->call_page(body, arg, [&](std::expected<std::string, std::string> r) { result = std::move(r); });
    spin_until([&] { return result.has_value(); });
    if (!result->has_value()) {
        std::fprintf(stderr, "benchmark: the page failed: %s\n", result->error().c_str());
        std::abort();
    }
    return **result;
}

std::vector<PageBatch> BenchWindow::take_batches() {
    // splice(0) empties the list as it reads it, so no batch comes back twice. Settle first: a
    // batch taken before its frame keeps zeros for frame and laid_out, making to_frame negative.
    const auto json = nlohmann::json::parse(run("return JSON.stringify(window.ovikProbe.batches.splice(0));"));
    std::vector<PageBatch> out;
    for (const auto& b : json) {
        out.push_back(PageBatch{b.at("arrived").get<double>(), b.at("applied").get<double>(), b.at("frame").get<double>(),
                                b.at("laid_out").get<double>()});
    }
    return out;
}

std::size_t BenchWindow::web_process_peak_bytes() const {
    for (int pid : web_processes()) {
        if (std::ranges::find(web_processes_before_, pid) != web_processes_before_.end()) continue;
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);) {
            // The figure is in kB: "VmHWM: 204800 kB" gives 204800 * 1024 = 209715200 bytes.
            if (line.starts_with("VmHWM:")) return std::stoull(line.substr(6)) * 1024;
        }
    }
    return 0;
}

BusyWatch::BusyWatch() {
    // High priority puts the tick ahead of ordinary sources, so a gap reflects one long stretch
    // rather than a queue of short ones. The source keeps a pointer to this object, so the
    // destructor must remove it.
    source_ = g_timeout_add_full(
        G_PRIORITY_HIGH, 2,
        [](gpointer data) -> gboolean {
            auto* watch = static_cast<BusyWatch*>(data);
            const auto now = Clock::now();
            // A handler that blocks for 130 ms shows up as a gap of about 130 ms at the next tick,
            // so a stretch still running is not yet counted.
            const auto gap = now - watch->last_;
            watch->last_ = now;
            watch->longest_ = std::max(watch->longest_, gap);
            if (gap > std::chrono::milliseconds(100)) ++watch->long_;
            return G_SOURCE_CONTINUE;
        },
        this, nullptr);
}

BusyWatch::~BusyWatch() { g_source_remove(source_); }

SourceJob ready_job(JobId id, const std::filesystem::path& folder, std::size_t clips, std::size_t first_clip) {
    SourceJob job;
    job.id = id;
    job.folders = {folder};
    job.status = job_status::Ready{};
    ScanOutput scan;
    // Jobs sharing a folder need separate ranges, such as 100 clips from 0 and the next from 100,
    // or they would name the same files. The folder must already exist.
    for (std::size_t clip = first_clip; clip < first_clip + clips; ++clip) {
        for (unsigned track = 0; track < 4; ++track) scan.files.push_back(clip_track_file(folder, clip, track));
    }
    job.scan = std::move(scan);
    return job;
}

}  // namespace ovik::bench
