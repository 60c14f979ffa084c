#pragma once

// The window's runtime rendered into a headless document, for the columns' tests: a temporary
// project memory, a runner that keeps jobs until the test runs them, a folder picker with prepared
// answers, and queries that look inside one column or element.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/controller_harness.hpp"
#include "ui_test_support.hpp"

namespace ovik::ui::testing {

// A state that holds these jobs, in order; the next job takes the number after the last one's.
inline AppState state_of(std::vector<SourceJob> jobs) {
    AppState state;
    state.jobs = std::move(jobs);
    state.next_job_id = state.jobs.empty() ? 0 : state.jobs.back().id + 1;
    return state;
}

class ColumnsHarness {
public:
    explicit ColumnsHarness(AppState initial = AppState{});

    // Renders what was asked for.
    void settle() { host.flush(); }
    // Runs the waiting jobs and those they start, applies their events and renders.
    void run_jobs();

    const AppState& state() { return runtime.store().read(); }
    AppStore& store() { return runtime.store(); }
    const SourceJob& job(JobId id);
    const ColumnsViewState& columns_view() { return runtime.shell().columns; }

    const web_view::HeadlessDocument& doc() const { return host.document(); }
    std::vector<web_view::NodeId> with_class(std::string_view name) const { return doc().by_class(name); }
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
    AppRuntime runtime;
    web_view::HeadlessHost host;
};

}  // namespace ovik::ui::testing
