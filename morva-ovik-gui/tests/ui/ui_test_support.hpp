#pragma once

// The window's components on the headless host, with a runtime whose jobs wait in a queue.

#include <memory>

#include "job_runner/runner.hpp"
#include "support/controller_harness.hpp"
#include "ui/app_runtime.hpp"
#include "web_view/folder_picker.hpp"
#include "web_view/headless_host.hpp"

namespace ovik::ui::testing {

inline AppAssets test_assets() {
    static constexpr unsigned char png[] = {0x89, 0x50, 0x4e, 0x47};  // only the signature: never decoded here
    return AppAssets{"body { color: red; }", ".material-icons {}",
                     std::string_view(reinterpret_cast<const char*>(png), sizeof png)};
}

// A job with this number, status and (optionally) an empty scan result.
inline SourceJob job(JobId id, JobStatus status, bool scanned) {
    SourceJob j;
    j.id = id;
    j.folders = {"/media/card" + std::to_string(id)};
    j.status = status;
    if (scanned) j.scan = ScanOutput{};
    return j;
}

// The project memory is a fresh database in a temporary folder for the harness's life.
struct AppHarness {
    explicit AppHarness(AppState initial,
                        std::chrono::system_clock::time_point now = std::chrono::sys_days{std::chrono::year{2026} /
                                                                                           std::chrono::January / 15})
        : runtime(AppServices{runner, picker, [now] { return now; }}, test_assets(), std::move(initial)),
          host([this] { return runtime.render(); }) {
        runtime.attach(host.root());
    }
    // Applies the queued job events and renders, as the main loop's wake does.
    std::size_t drain() {
        const std::size_t n = runtime.drain_job_events();
        host.flush();
        return n;
    }
    const web_view::HeadlessDocument& document() const { return host.document(); }
    // The one element with this title.
    web_view::NodeId titled(std::string_view title) const { return document().by_attribute("title", title).at(0); }

    ovik::testing::ScratchFolder folder;
    ovik::testing::MemoryDbScope memory{folder.path()};
    job_runner::QueuedRunner runner;
    web_view::FakeFolderPicker picker;
    AppRuntime runtime;
    web_view::HeadlessHost host;
};

}  // namespace ovik::ui::testing
