/*
 * Drives the real runtime against a headless page, so a test can act as the user and read back
 * what is drawn. Background work waits in the runner until a test runs it. Its events then pass
 * through the runtime into the state, and a flush of the host follows, so the document is read
 * only after the change has reached it.
 */
#include "ui_test_support.hpp"

#include <stdexcept>

namespace ovik::ui::testing {

// The clock returns the same moment at each call, which keeps time-dependent output repeatable.
AppHarness::AppHarness(AppState initial, std::chrono::system_clock::time_point now)
    : runtime(AppServices{.runner = runner,
                          .folder_picker = picker,
                          .clock = [now] { return now; },
                          .update_workers = &workers,
                          .link_opener = &opener},
              test_assets(), std::move(initial)),
      host([this] { return runtime.render(); }) {
    runtime.attach(host.root());
}

std::size_t AppHarness::drain() {
    const std::size_t n = runtime.drain_job_events();
    host.flush();
    return n;
}

void AppHarness::tick() {
    runtime.tick_updates();
    host.flush();
}

// Applying events may queue further work, hence the loop. The body runs once even with nothing
// pending, so events already sent are still applied.
void AppHarness::run_jobs() {
    do {
        runner.run_all();
        runtime.drain_job_events();
        host.flush();
    } while (runner.pending() > 0);
}

const SourceJob& AppHarness::job(JobId id) {
    const auto* found = find_job(state(), id);
    if (found == nullptr) throw std::runtime_error("no job " + std::to_string(id));
    return *found;
}

std::vector<std::string> AppHarness::texts(std::string_view cls) const {
    std::vector<std::string> out;
    for (auto id : doc().by_class(cls)) out.push_back(doc().text_content(id));
    return out;
}

std::string AppHarness::attribute(web_view::NodeId id, std::string_view name) const {
    const auto* value = doc().node(id).attribute(name);
    return value == nullptr ? std::string("<none>") : *value;
}

// Climbs from the matching heading to its nearest "column" ancestor; a match outside any column is
// passed over.
web_view::NodeId AppHarness::column(std::string_view title) const {
    for (auto h2 : doc().by_tag("h2")) {
        if (doc().text_content(h2) != title) continue;
        for (auto id = doc().node(h2).parent; id != web_view::mount_id; id = doc().node(id).parent) {
            if (doc().node(id).has_class("column")) return id;
        }
    }
    throw std::runtime_error("no column " + std::string(title));
}

// An element counts as inside itself, so root is included if it has the class.
std::vector<web_view::NodeId> AppHarness::in(web_view::NodeId root, std::string_view cls) const {
    std::vector<web_view::NodeId> out;
    for (auto id : doc().by_class(cls)) {
        for (auto up = id; up != web_view::mount_id; up = doc().node(up).parent) {
            if (up == root) {
                out.push_back(id);
                break;
            }
        }
    }
    return out;
}

web_view::FireResult AppHarness::click(web_view::NodeId id) { return host.click(id); }

web_view::FireResult AppHarness::drop(std::vector<std::filesystem::path> folders) {
    return host.drop(doc().by_class("dropzone").at(0), std::move(folders));
}

}  // namespace ovik::ui::testing
