// The Analysis column's frame and settings bar: which controls each mode shows, and edits going
// into the working settings and the project memory.

#include <gtest/gtest.h>

#include "memory/mod.hpp"
#include "ui/columns.hpp"
#include "ui_test_support.hpp"

namespace ovik::ui {
namespace {

using testing::AppHarness;

// Job 0 is both present and selected, and the next id is 1 so that a job added later cannot take
// the same id. Its status is still scanning, so tests see the bar before any result exists.
AppState with_selected_job(WorkingSettings settings) {
    AppState state;
    SourceJob job;
    job.id = 0;
    job.folders = {"/media/card"};
    job.status = job_status::Analyzing{0, 0};
    state.jobs.push_back(job);
    state.selected_job = 0;
    state.next_job_id = 1;
    state.settings = std::move(settings);
    return state;
}

// The captions of the bar's labels, in order.
std::vector<std::string> captions(const AppHarness& ui) {
    // Only a label's direct text nodes, which have an empty tag, are joined. The text of controls
    // nested in the label, such as the options of a select, stays out of the caption.
    std::vector<std::string> out;
    for (auto id : ui.doc().by_tag("label")) {
        std::string caption;
        for (auto child : ui.doc().node(id).children) {
            if (ui.doc().node(child).tag.empty()) caption += ui.doc().node(child).text;
        }
        out.push_back(caption);
    }
    return out;
}

TEST(AnalysisColumn, WithoutASelectedJobOnlyTheEmptyTextShows) {
    AppHarness ui;
    const auto column = ui.column("Analysis");
    EXPECT_EQ(ui.text(ui.in(column, "analysis-empty").at(0)),
              "Nothing to analyse yet.\nDrop a folder in the Jobs column \u2014 its package groups and proposed new "
              "names will appear here.");
    EXPECT_TRUE(ui.with_class("settings-bar").empty());
    EXPECT_TRUE(ui.with_class("action-bar").empty());

    // A selection that names no job is the same.
    AppState gone;
    // The job list is empty, so id 4 finds nothing. The column must look the job up instead of
    // trusting that a selection is set.
    gone.selected_job = 4;
    AppHarness stale(gone);
    EXPECT_TRUE(stale.with_class("settings-bar").empty());
}

TEST(AnalysisColumn, TheBarShowsTheControlsOfEachMode) {
    struct Case {
        const char* why;
        TextChoice<NamingMode> mode;
        TextChoice<SlashMode> slash_mode;
        bool in_place;
        std::vector<std::string> captions;
    };
    // Each case lists the captions in page order, so a control that moves fails as well as one
    // that is missing. "Separator" is expected only when the package name is used and both sides
    // of the '/' are combined.
    const std::vector<Case> cases = {
        {"variables: pattern and prefix, no '/' handling", NamingMode::Variables, SlashMode::Combine, true,
         {"Naming", "Pattern", "Prefix", "_Hi/_Lo marker", "Use learned audio labels", "Rename in place"}},
        {"package name: '/' handling with its separator", NamingMode::PackageName, SlashMode::Combine, true,
         {"Naming", "_Hi/_Lo marker", "'/' in name", "Separator", "Use learned audio labels", "Rename in place"}},
        {"taking one side needs no separator", NamingMode::PackageName, SlashMode::Left, true,
         {"Naming", "_Hi/_Lo marker", "'/' in name", "Use learned audio labels", "Rename in place"}},
        {"not in place: operation and destination", NamingMode::PackageName, SlashMode::Right, false,
         {"Naming", "_Hi/_Lo marker", "'/' in name", "Use learned audio labels", "Rename in place", "Operation"}},
        // The mode is compared as it is: any other text is not "variables".
        {"an unknown mode shows the package-name controls", naming_mode_from_text("Variables"), SlashMode::Combine, true,
         {"Naming", "_Hi/_Lo marker", "'/' in name", "Separator", "Use learned audio labels", "Rename in place"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        WorkingSettings settings;
        settings.mode = c.mode;
        settings.slash_mode = c.slash_mode;
        settings.in_place = c.in_place;
        AppHarness ui(with_selected_job(settings));
        EXPECT_EQ(captions(ui), c.captions);
        // The destination button has no label, so it is missing from the captions and is counted
        // by its text. It must appear exactly when renaming in place is off.
        EXPECT_EQ(ui.doc().by_text("Choose destination\u2026").size(), c.in_place ? 0U : 1U);
        // The one icon button is the variables help beside the pattern, so it goes away with the
        // pattern in the other modes, the unknown one included.
        EXPECT_EQ(ui.in(ui.column("Analysis"), "icon-btn").size(), c.mode == NamingMode::Variables ? 1U : 0U);
        EXPECT_EQ(ui.with_class("action-bar").size(), 1U);  // shown while the job is being scanned
    }
}

TEST(AnalysisColumn, ControlsShowTheSettingsAndStoreEditsInTheProject) {
    WorkingSettings settings;
    settings.mode = NamingMode::Variables;
    settings.pattern = "{prefix}_{track}";
    settings.prefix = "SHOW";
    settings.res_marker = false;
    AppHarness ui(with_selected_job(settings));
    const auto inputs = ui.doc().by_role("textbox");
    // The boxes are found by position: pattern then prefix, and further down marker, learned
    // labels and rename in place. The asserts on the counts keep the indexes valid if a control is
    // added or removed.
    ASSERT_EQ(inputs.size(), 2U);
    EXPECT_EQ(ui.doc().node(inputs[0]).value, "{prefix}_{track}");
    EXPECT_EQ(ui.doc().node(inputs[1]).value, "SHOW");
    const auto boxes = ui.doc().by_role("checkbox");
    ASSERT_EQ(boxes.size(), 3U);
    EXPECT_EQ(ui.doc().node(boxes[0]).checked, false);
    // Nothing above sets `in_place`, so this box shows the default of the working settings, which
    // is on.
    EXPECT_EQ(ui.doc().node(boxes[2]).checked, true);
    EXPECT_EQ(ui.doc().node(ui.doc().by_tag("select").at(0)).value, "variables");

    ui.host.input(inputs[0], "{prefix} {date}");
    ui.settle();
    // The box is looked up again after settling instead of reusing the earlier id, since the edit
    // may have redrawn the page.
    ui.host.input(ui.doc().by_role("textbox").at(0), "");  // an empty pattern is stored as it is
    ui.settle();
    ui.host.check(ui.doc().by_role("checkbox").at(2), false);
    ui.settle();
    EXPECT_EQ(ui.state().settings.pattern, "");
    EXPECT_FALSE(ui.state().settings.in_place);
    // The memory is opened separately from the page, so the row read here is what was really
    // stored and not only what the state holds. No project is open, so the edits go under
    // "_default".
    auto memory = open_memory();
    ASSERT_TRUE(memory);
    auto row = load_project_settings(*memory, "_default");
    // Two things are checked: that the load succeeded, and that it found a row.
    ASSERT_TRUE(row && *row);
    EXPECT_EQ((*row)->pattern, "");
    EXPECT_FALSE((*row)->in_place);

    // The help button opens the variables help on the pattern.
    const auto help = ui.in(ui.column("Analysis"), "icon-btn").at(0);
    EXPECT_EQ(ui.attribute(help, "title"), "Variables help");
    EXPECT_EQ(ui.text(ui.in(help, "material-icons").at(0)), "help");
    ui.click(help);
    EXPECT_EQ(ui.state().variables_help, "");
}

TEST(AnalysisColumn, TheDestinationIsPickedShownAndNeverStored) {
    WorkingSettings settings;
    settings.in_place = false;
    AppHarness ui(with_selected_job(settings));
    // The answer has to be queued before the click, because the click is what asks the picker for
    // a folder.
    ui.picker.answer_next({"/media/out"});
    ui.click(ui.doc().by_text("Choose destination\u2026").at(0));
    ASSERT_EQ(ui.picker.requests.size(), 1U);
    EXPECT_FALSE(ui.picker.requests[0].multiple);
    EXPECT_EQ(ui.state().settings.destination, std::filesystem::path("/media/out"));
    ASSERT_EQ(ui.doc().by_text("Dest: /media/out").size(), 1U);

    // The button now carries the path as its text and still opens the picker. No second answer was
    // queued, so this request counts as cancelled and must not clear the destination.
    ui.click(ui.doc().by_text("Dest: /media/out").at(0));  // cancelled: the old text stays
    EXPECT_EQ(ui.doc().by_text("Dest: /media/out").size(), 1U);
    auto memory = open_memory();
    ASSERT_TRUE(memory);
    auto row = load_project_settings(*memory, "_default");
    // The load has to succeed and find no row. A failed load would not prove that nothing was
    // saved.
    EXPECT_TRUE(row && !*row);  // nothing was saved
}

TEST(AnalysisColumn, SelectsChangeTheModeAndTheSlashHandling) {
    AppHarness ui(with_selected_job(WorkingSettings{}));
    // The default mode is the package name, so there are two selects: 0 is the naming mode and 1
    // the '/' handling. Taking the left side removes the separator box.
    ui.host.change(ui.doc().by_tag("select").at(1), "left");
    ui.settle();
    EXPECT_EQ(ui.state().settings.slash_mode, SlashMode::Left);
    EXPECT_TRUE(ui.doc().by_text("Separator").empty());
    ui.host.change(ui.doc().by_tag("select").at(1), "combine");
    ui.settle();
    // With the package name the separator is the only text box, so it is the first one found.
    const auto separator = ui.doc().by_role("textbox").at(0);
    EXPECT_EQ(ui.doc().node(separator).value, " - ");  // the stored joiner is back
    EXPECT_EQ(ui.attribute(separator, "style"), "width: 4em;");
    ui.host.change(ui.doc().by_tag("select").at(0), "variables");
    ui.settle();
    EXPECT_EQ(ui.state().settings.mode, NamingMode::Variables);
    // The variables mode has no '/' handling, so only the naming select is left.
    EXPECT_EQ(ui.doc().by_tag("select").size(), 1U);
}

}  // namespace
}  // namespace ovik::ui
