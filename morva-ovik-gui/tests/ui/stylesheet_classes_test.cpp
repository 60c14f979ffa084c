// Every class the columns render is one the program's stylesheet (or the icon font's style)
// styles: a class typed wrong would silently leave its element unstyled.

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "assets/embedded_ui_assets.hpp"
#include "ui_test_support.hpp"
#include "ui/columns.hpp"
#include "web_view/headless_host.hpp"
#include "ui_style/class_selectors.hpp"

namespace ovik::ui {
namespace {

using testing::AppHarness;

// The classes of the elements inside div.columns.
std::set<std::string> rendered_classes(const AppHarness& ui) {
    // The test stops here with an exception if the columns are not drawn, so a broken page cannot
    // pass as an empty set.
    const auto columns = ui.with_class("columns").at(0);
    std::set<std::string> classes;
    for (auto id : ui.doc().all()) {
        const auto* value = ui.doc().node(id).attribute("class");
        if (value == nullptr) continue;
        bool inside = false;
        // Climbs from the element's parent until it meets the columns div or the mount node. The
        // climb starts at the parent, so the columns div's own class is not counted.
        for (auto up = ui.doc().node(id).parent; up != web_view::mount_id && !inside; up = ui.doc().node(up).parent) {
            inside = up == columns;
        }
        if (!inside) continue;
        // One attribute can hold several classes: "slash-option selected" would give two entries,
        // each looked up in the stylesheet on its own.
        std::istringstream words(*value);
        for (std::string word; words >> word;) classes.insert(word);
    }
    return classes;
}

// A state that draws every kind of element of the three columns.
AppState everything_state() {
    AppState state;
    state.current_project = "Show";
    state.history = ProjectHistory{"Show",
                                   {HistoryEntry{"/m/A", "2025-03-01T14:05:09Z", RunOperation::Copy, "Done", 3, 3, 0},
                                    HistoryEntry{"/m/B", "2025-03-01T13:05:09Z", RunOperation::Move, "Failed", 3, 1, 2},
                                    HistoryEntry{"/m/C", "2025-03-01T12:05:09Z", RunOperation::Move, "RolledBack", 3, 0, 0}}};
    // The position in this list becomes the job's id, so 0 is Analyzing and 6 is Failed. A new
    // status belongs here too, or its classes go unchecked; its place matters to the report
    // condition and the selected job below.
    const std::vector<JobStatus> statuses = {job_status::Analyzing{1, 2}, job_status::Ready{},
                                             job_status::Processing{1, 2}, job_status::Done{},
                                             job_status::RolledBack{},    job_status::RollbackFileFound{},
                                             job_status::Failed{"broken"}};
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        SourceJob job;
        job.id = i;
        job.folders = {"/m/" + std::to_string(i)};
        job.status = statuses[i];
        RunReport report{"/m/rollback.ovik", RunOperation::Copy, {{"/m/a.mxf", "/m/b.mxf"}}, {{"/m/c.mxf", "denied"}}, {"problem"}};
        // Positions 3 to 6 are Done, RolledBack, RollbackFileFound and Failed; the first three
        // jobs have no finished run to report.
        if (i >= 3) job.report = report;
        job.message = "Rollback complete: 1 restored, 0 failed";
        state.jobs.push_back(job);
    }
    // Job 1 is the Ready one.
    state.selected_job = 1;
    state.next_job_id = statuses.size();
    return state;
}

TEST(StylesheetClasses, EveryRenderedClassIsStyled) {
    auto styled = ui_style::class_selectors(assets::app_stylesheet());
    // Both style sources go into one set, so a class passes if either of them has a selector for
    // it.
    for (auto& name : ui_style::class_selectors(assets::icon_font_style())) styled.push_back(name);
    const std::set<std::string> known(styled.begin(), styled.end());

    std::set<std::string> rendered;
    {
        AppHarness ui(everything_state());
        ui.click(ui.in(ui.with_class("history-section").at(0), "collapse-toggle").at(0));
        // The drag enters and neither leaves nor drops, so the render that follows shows the drop
        // zone with a drag over it.
        ui.host.drag(ui.with_class("dropzone").at(0), web_view::EventType::DragEnter);
        ui.settle();
        rendered.merge(rendered_classes(ui));
    }
    {
        // The selected job's analysis: banners, cards with codec and resolution badges, conflicts.
        std::optional<JobAnalysis> analysis{std::in_place};
        analysis->conflicts = {"duplicate target: /m/x.mxf"};
        analysis->failures = {"/m/y.mxf: unreadable"};
        // One group for each value of the badge class, as a value left out here would never be
        // looked up. Each group also has one entry with true and one with false, to draw both
        // forms.
        for (const char* cls : {"hires", "lores", "unknown"}) {
            analysis->groups.push_back(PackageGroupView{"P", "HiRes", {{"V01", "a", "b", true}, {"A01", "c", "d", false}},
                                                       "DNxHR HQ", "1 of 2 essences missing", cls});
        }
        SourceJob job;
        // This document holds only the analysis, without a columns div, so every class in it
        // counts and rendered_classes cannot be used. The lambda refers to job and analysis, which
        // therefore have to be declared before the host and outlive it.
        web_view::HeadlessHost host([&] { return job_analysis_nodes(job, analysis); });
        for (auto id : host.document().all()) {
            if (const auto* value = host.document().node(id).attribute("class")) {
                std::istringstream words(*value);
                for (std::string word; words >> word;) rendered.insert(word);
            }
        }
    }
    {
        // The other naming mode and a run outside the folder: the help button and the destination.
        AppState state = everything_state();
        state.settings.mode = NamingMode::Variables;
        state.settings.in_place = false;
        AppHarness ui(state);
        rendered.merge(rendered_classes(ui));
    }
    {
        AppHarness empty;  // the empty texts
        rendered.merge(rendered_classes(empty));
    }
    // The loop below would pass on an empty set; this lower bound makes the test fail when the
    // pages render too little.
    ASSERT_GT(rendered.size(), 40U);
    for (const auto& name : rendered) EXPECT_TRUE(known.contains(name)) << "not styled: " << name;
}

}  // namespace
}  // namespace ovik::ui
