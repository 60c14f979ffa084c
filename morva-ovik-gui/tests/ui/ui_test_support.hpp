#pragma once

// The window's components on the headless host, with a runtime whose jobs wait in a queue, and
// queries that look inside one column or element.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "job_runner/runner.hpp"
#include "link_opener/link_opener.hpp"
#include "support/controller_harness.hpp"
#include "support/fake_update_workers.hpp"
#include "ui/app_runtime.hpp"
#include "web_view/folder_picker.hpp"
#include "web_view/headless_host.hpp"

namespace ovik::ui::testing {

inline AppAssets test_assets() {
    static constexpr unsigned char png[] = {0x89, 0x50, 0x4e, 0x47};  // only the signature: never decoded here
    return AppAssets{"body { color: red; }", ".material-icons {}",
                     std::string_view(reinterpret_cast<const char*>(png), sizeof png)};
}

// What a test job holds besides its number and status.
struct JobParts {
    std::vector<std::filesystem::path> folders;  // none: "/media/card{id}"
    bool scanned = false;                        // an empty scan result
    std::optional<RunReport> report;
};

// A job with this number and status, and the parts given.
inline SourceJob job(JobId id, JobStatus status, JobParts parts = {}) {
    SourceJob j;
    j.id = id;
    j.folders = parts.folders.empty() ? std::vector<std::filesystem::path>{"/media/card" + std::to_string(id)}
                                      : std::move(parts.folders);
    j.status = std::move(status);
    if (parts.scanned) j.scan = ScanOutput{};
    j.report = std::move(parts.report);
    return j;
}

// A state that holds these jobs, in order; the next job takes the number after the last one's.
inline AppState state_of(std::vector<SourceJob> jobs) {
    AppState state;
    state.jobs = std::move(jobs);
    state.next_job_id = state.jobs.empty() ? 0 : state.jobs.back().id + 1;
    return state;
}

// The window's runtime rendered into a headless document: a temporary project memory for the
// harness's life, a runner that keeps jobs until the test runs them, a folder picker with prepared
// answers, update workers whose part the test plays, a link opener that records, and a clock that
// says `now`.
class AppHarness {
public:
    explicit AppHarness(AppState initial = AppState{},
                        std::chrono::system_clock::time_point now = std::chrono::sys_days{std::chrono::year{2026} /
                                                                                           std::chrono::January / 15});

    // Renders what was asked for.
    void settle() { host.flush(); }
    // Applies the queued job events and renders, as the main loop's wake does.
    std::size_t drain();
    // Runs the waiting jobs and those they start, applies their events and renders.
    void run_jobs();
    // One pass of the update manager's tick, then a render.
    void tick();

    const AppState& state() { return runtime.store().read(); }
    AppStore& store() { return runtime.store(); }
    const SourceJob& job(JobId id);
    const ColumnsViewState& columns_view() { return runtime.shell().columns; }

    const web_view::HeadlessDocument& doc() const { return host.document(); }
    std::vector<web_view::NodeId> with_class(std::string_view name) const { return doc().by_class(name); }
    // The one element with this title.
    web_view::NodeId titled(std::string_view title) const { return doc().by_attribute("title", title).at(0); }
    // The text contents of the elements of the class, in document order.
    std::vector<std::string> texts(std::string_view cls) const;
    std::string text(web_view::NodeId id) const { return doc().text_content(id); }
    // The attribute's value, or "<none>".
    std::string attribute(web_view::NodeId id, std::string_view name) const;
    bool disabled(web_view::NodeId id) const { return doc().node(id).attribute("disabled") != nullptr; }
    // The div "column" whose h2 reads the title.
    web_view::NodeId column(std::string_view title) const;
    // The elements of the class inside `root`.
    std::vector<web_view::NodeId> in(web_view::NodeId root, std::string_view cls) const;
    // Clicks and renders.
    web_view::FireResult click(web_view::NodeId id);
    web_view::FireResult drop(std::vector<std::filesystem::path> folders);

    ovik::testing::ScratchFolder temp;
    ovik::testing::MemoryDbScope memory{temp.path()};
    job_runner::QueuedRunner runner;
    web_view::FakeFolderPicker picker;
    sorvel_test::FakeUpdateWorkers workers;
    link_opener::RecordingLinkOpener opener;
    AppRuntime runtime;
    web_view::HeadlessHost host;
};

}  // namespace ovik::ui::testing
