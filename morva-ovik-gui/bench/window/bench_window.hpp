#pragma once

// The program's window for the benchmarks of large jobs, in real WebKit under the private Xvfb the
// benchmark's main starts: the window, runtime and host exactly as the program wires them (less the
// update tick, whose renders would only add noise), with clocks on the UI thread's shares of the
// work, and a probe in the page that times every batch it applies: from the batch's arrival to the
// next frame.

#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "job_runner/runner.hpp"
#include "ui/app_runtime.hpp"
#include "web_view/folder_picker.hpp"
#include "web_view_gtk/gtk_host.hpp"
#include "web_view_gtk/main_loop_wake.hpp"

namespace ovik::bench {

using Clock = std::chrono::steady_clock;

// One batch as the page saw it, in milliseconds of the page's clock (performance.now()). WebKit
// restyles and lays out a large change before the next frame's animation-frame callbacks run, so
// the page's own time for a batch is from its arrival to that frame's layout, not the script's.
struct PageBatch {
    double arrived = 0;   // the host's call reached the page
    double applied = 0;   // the operations were applied
    double frame = 0;     // the next frame began (its animation-frame callbacks)
    double laid_out = 0;  // that frame's layout was done
    double to_frame() const { return laid_out - arrived; }
};

class BenchWindow {
public:
    // Opens the window at 1440 by 900 and waits for the page; `initial` replaces the state the
    // project memory would give.
    explicit BenchWindow(std::optional<AppState> initial = std::nullopt);
    ~BenchWindow();
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;

    ui::AppRuntime& runtime() { return *runtime_; }
    web_view_gtk::GtkHost& host() { return *host_; }
    const AppState& state() const { return runtime_->store().read(); }

    // Runs the main loop until the condition holds; aborts the benchmark after a minute.
    void spin_until(const std::function<bool()>& done);
    // Until every render asked for is applied in the page and the page has drawn the frame after
    // the last one; the page gets two frames to report what it needs (its scroll position, say).
    void settle();
    // Runs a function body in the page with the text argument `arg`; its result as text.
    std::string run(const std::string& body, const std::string& arg = "");
    // The batches the page applied since the last call, oldest first.
    std::vector<PageBatch> take_batches();

    // Time the UI thread spent applying job events, and in renders (see web_view::RenderCosts).
    Clock::duration event_time() const { return event_time_; }
    const web_view::RenderCosts& render_costs() { return host_->root().costs(); }

    // The peak resident memory (VmHWM) of this window's web process, in bytes; 0 when unknown.
    std::size_t web_process_peak_bytes() const;

private:
    GtkWindow* window_ = nullptr;
    job_runner::ThreadRunner runner_;
    web_view::FakeFolderPicker picker_;
    std::unique_ptr<ui::AppRuntime> runtime_;
    std::unique_ptr<web_view_gtk::GtkHost> host_;
    std::unique_ptr<web_view_gtk::MainLoopWake> wake_;
    Clock::duration event_time_{};
    std::vector<int> web_processes_before_;
};

// The longest stretch the main loop went without turning, while it lives: a high-priority tick
// every 2 ms notes the gaps between its runs.
class BusyWatch {
public:
    BusyWatch();
    ~BusyWatch();
    BusyWatch(const BusyWatch&) = delete;
    BusyWatch& operator=(const BusyWatch&) = delete;
    Clock::duration longest() const { return longest_; }
    // Stretches of more than 100 ms.
    std::size_t long_stretches() const { return long_; }

private:
    guint source_ = 0;
    Clock::time_point last_ = Clock::now();
    Clock::duration longest_{};
    std::size_t long_ = 0;
};

// Milliseconds of a duration.
inline double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A ready job of `clips` four-track clips, numbered from `first_clip` (see clip_package), whose
// sources exist (one byte each) in `folder`.
SourceJob ready_job(JobId id, const std::filesystem::path& folder, std::size_t clips, std::size_t first_clip = 0);

}  // namespace ovik::bench
