// The Analysis column's body: the selected job's packages with their proposed names, the conflict
// and failure banners, the Process guard and the memo that keeps the analysis between renders.

#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <functional>

#include "ui_test_support.hpp"
#include "support/gui_fixtures.hpp"
#include "ui/analysis_memo.hpp"
#include "ui/columns.hpp"
#include "web_view/headless_host.hpp"

namespace ovik::ui {
namespace {

using testing::AppHarness;
using web_view::HeadlessHost;

const std::vector<std::string> cama = {"SHOW_CAMA_230415_1010.V01.0B1C2D04.mxf", "SHOW_CAMA_230415_1010.A01.0B1C2D05.mxf",
                                       "SHOW_CAMA_230415_1010.A02.0B1C2D06.mxf"};

JobId drop_and_scan(AppHarness& ui, const std::filesystem::path& folder) {
    ui.drop({folder});
    ui.run_jobs();
    return *ui.state().selected_job;
}

std::string blocker(const AppHarness& ui) {
    const auto bar = ui.with_class("action-bar").at(0);
    const auto lines = ui.in(bar, "summary-line");
    return lines.empty() ? std::string() : ui.text(lines.at(0));
}

bool process_disabled(const AppHarness& ui) {
    return ui.doc().node(ui.doc().by_text("Process").at(0)).attribute("disabled") != nullptr;
}

TEST(AnalysisPackages, AReadyJobShowsItsPackagesAndCanBeProcessedInPlace) {
    AppHarness ui;
    const auto card = ui.temp / "A001";
    ovik::testing::copy_fixtures(ovik::testing::gui_fixtures_folder(), card, cama);
    const JobId job = drop_and_scan(ui, card);

    const auto column = ui.column("Analysis");
    EXPECT_EQ(ui.text(ui.in(column, "summary-line").at(0)), card.string());
    ASSERT_EQ(ui.in(column, "group-card").size(), 1U);
    EXPECT_EQ(ui.texts("package-name"), std::vector<std::string>{"SHOW_CAMA_230415_1010"});
    // One frame of a small picture: below the bitrate that makes a file HiRes.
    EXPECT_EQ(ui.texts("res-badge").back(), "LoRes");
    EXPECT_EQ(ui.attribute(ui.with_class("res-badge").back(), "class"), "res-badge lores");
    EXPECT_EQ(ui.texts("codec").size(), 1U);
    // The rows keep the group's file order.
    EXPECT_EQ(ui.texts("track"), (std::vector<std::string>{"A01", "A02", "V01"}));
    const auto old_names = ui.texts("old-name");
    EXPECT_EQ(old_names, (std::vector<std::string>{cama[1], cama[2], cama[0]}));
    const auto new_names = ui.texts("new-name");
    for (std::size_t i = 0; i < old_names.size(); ++i) {
        EXPECT_EQ(new_names[i], ovik::testing::proposed_name(ui.state(), old_names[i]));
        EXPECT_NE(new_names[i], old_names[i]);
    }
    EXPECT_EQ(blocker(ui), "");
    EXPECT_FALSE(process_disabled(ui));

    ui.click(ui.doc().by_text("Process").at(0));
    EXPECT_EQ(ui.job(job).status, JobStatus(job_status::Processing{0, 0}));
    EXPECT_EQ(blocker(ui), "job is not ready");
    EXPECT_TRUE(process_disabled(ui));
    ui.run_jobs();
    EXPECT_EQ(ui.job(job).status, JobStatus(job_status::Done{}));
    auto on_disk = ovik::testing::file_names(card);
    std::erase(on_disk, "rollback.ovik");
    auto expected = new_names;
    std::ranges::sort(expected);
    EXPECT_EQ(on_disk, expected);
    // A Done job still shows its cards.
    EXPECT_EQ(ui.in(column, "group-card").size(), 1U);
}

TEST(AnalysisPackages, ATargetThatExistsOnDiskIsAConflictThatBlocksProcess) {
    AppHarness ui;
    const auto card = ui.temp / "A001";
    ovik::testing::copy_fixtures(ovik::testing::gui_fixtures_folder(), card, {cama[0]});
    drop_and_scan(ui, card);
    const auto target = card / ui.texts("new-name").at(0);
    { std::ofstream(target) << "in the way"; }
    // A second job of the same folder sees the file in the way (and cannot read it as MXF).
    drop_and_scan(ui, card);

    const auto rows = ui.with_class("rename-row");
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(ui.attribute(rows[0], "class"), "rename-row conflict");
    const auto amber = ui.with_class("amber").at(0);
    EXPECT_EQ(ui.text(ui.in(amber, "banner-title").at(0)), "Naming conflicts \u2014 resolve before processing");
    EXPECT_EQ(ui.text(ui.doc().by_tag("li").at(0)), "target exists: " + target.string());
    EXPECT_EQ(ui.with_class("red").size(), 1U);  // the file in the way is no MXF file
    EXPECT_EQ(blocker(ui), "naming conflicts must be resolved");
    EXPECT_TRUE(process_disabled(ui));
    ui.click(ui.doc().by_text("Process").at(0));  // disabled: no click
    EXPECT_EQ(ui.runner.pending(), 0U);
}

// The analysis is kept until what it is made from changes, and the disk is no part of that: a
// click that finds a planned name taken since must show why it starts nothing.
TEST(AnalysisPackages, ANameTakenOnDiskAfterTheAnalysisShowsAsAConflictWhenProcessIsPressed) {
    AppHarness ui;
    const auto card = ui.temp / "A001";
    ovik::testing::copy_fixtures(ovik::testing::gui_fixtures_folder(), card, cama);
    const JobId job = drop_and_scan(ui, card);
    ASSERT_FALSE(process_disabled(ui));
    const auto target = card / ui.texts("new-name").at(1);
    { std::ofstream(target) << "in the way"; }
    ui.settle();
    EXPECT_FALSE(process_disabled(ui)) << "nothing has looked at the disk yet";

    ui.click(ui.doc().by_text("Process").at(0));
    EXPECT_EQ(ui.runner.pending(), 0U);
    EXPECT_EQ(ui.job(job).status, JobStatus(job_status::Ready{}));
    const auto rows = ui.with_class("rename-row");
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(ui.attribute(rows[1], "class"), "rename-row conflict");
    EXPECT_EQ(ui.attribute(rows[0], "class"), "rename-row");
    EXPECT_EQ(ui.text(ui.doc().by_tag("li").at(0)), "target exists: " + target.string());
    EXPECT_EQ(blocker(ui), "naming conflicts must be resolved");
    EXPECT_TRUE(process_disabled(ui));

    // The file goes away again: the next look at the disk (any change of what the analysis is made
    // from) clears the conflict, and Process runs.
    std::filesystem::remove(target);
    ui.host.check(ui.doc().by_role("checkbox").at(0), !ui.state().settings.res_marker);
    ui.host.check(ui.doc().by_role("checkbox").at(0), !ui.state().settings.res_marker);
    ui.settle();
    EXPECT_EQ(blocker(ui), "");
    ui.click(ui.doc().by_text("Process").at(0));
    EXPECT_EQ(ui.runner.pending(), 1U);
}

// One job copies into a destination; a second job into the same destination waits, saying why,
// and goes ahead once the first has finished.
TEST(AnalysisPackages, ProcessWaitsWhileAnotherJobWorksOnItsRunFolderAndSaysWhy) {
    AppHarness ui;
    const auto first = ui.temp / "A001";
    const auto second = ui.temp / "A002";
    const auto destination = ui.temp / "out";
    ovik::testing::copy_fixtures(ovik::testing::gui_fixtures_folder(), first, {cama[0]});
    ovik::testing::copy_fixtures(ovik::testing::gui_fixtures_folder(), second, {"PLAIN.V01.0B000005.mxf"});
    std::filesystem::create_directories(destination);
    const JobId a = drop_and_scan(ui, first);
    const JobId b = drop_and_scan(ui, second);
    set_destination(ui.store(), destination);
    set_in_place(ui.runtime.controller(), false);
    ui.click(ui.with_class("job-card").at(0));
    ui.click(ui.doc().by_text("Process").at(0));
    ASSERT_EQ(ui.job(a).status, JobStatus(job_status::Processing{0, 0}));
    ASSERT_EQ(ui.runner.pending(), 1U);  // the copy of A001 waits in the runner, holding the folder

    ui.click(ui.with_class("job-card").at(1));
    ASSERT_EQ(ui.state().selected_job, b);
    EXPECT_EQ(blocker(ui), "another job is working on the run folder");
    EXPECT_TRUE(process_disabled(ui));
    ui.runtime.apply(ColumnAction{column_action::Process{}});  // a press that reached the runtime anyway
    EXPECT_EQ(ui.runner.pending(), 1U);

    ui.run_jobs();
    ASSERT_EQ(ui.job(a).status, JobStatus(job_status::Done{}));
    EXPECT_EQ(blocker(ui), "");
    ui.click(ui.doc().by_text("Process").at(0));
    EXPECT_EQ(ui.job(b).status, JobStatus(job_status::Processing{0, 0}));
    ui.run_jobs();
    EXPECT_EQ(ui.job(b).status, JobStatus(job_status::Done{}));
}

TEST(AnalysisPackages, TheProcessGuardTellsTheFirstReasonThatApplies) {
    AppHarness ui;
    const auto card = ui.temp / "A001";
    const auto empty = ui.temp / "empty";
    ovik::testing::copy_fixtures(ovik::testing::gui_fixtures_folder(), card, {cama[0]});
    std::filesystem::create_directories(empty);

    ui.drop({card});
    // Still scanning: the job block shows, no banner and no card.
    EXPECT_EQ(blocker(ui), "no job selected");
    EXPECT_TRUE(ui.with_class("group-card").empty());
    EXPECT_EQ(ui.with_class("settings-bar").size(), 1U);
    ui.run_jobs();
    EXPECT_EQ(blocker(ui), "");

    // Not in place and no destination: the planning refuses, which the banner says, and the
    // guard reads "no usable MXF files" before it could ask for a destination.
    ui.host.check(ui.doc().by_role("checkbox").at(2), false);
    ui.settle();
    EXPECT_EQ(ui.texts("banner-title"), std::vector<std::string>{"Naming conflicts \u2014 resolve before processing"});
    EXPECT_EQ(ui.text(ui.doc().by_tag("li").at(0)), "Invalid naming pattern: Destination required unless in-place");
    EXPECT_EQ(blocker(ui), "no usable MXF files");
    ui.host.check(ui.doc().by_role("checkbox").at(2), true);
    ui.settle();

    // A scan that found no MXF file.
    drop_and_scan(ui, empty);
    EXPECT_EQ(blocker(ui), "no usable MXF files");
    EXPECT_TRUE(ui.with_class("group-card").empty());
}

TEST(AnalysisPackages, BannersListTenItemsButCountAll) {
    JobAnalysis analysis;
    for (int i = 0; i < 12; ++i) analysis.conflicts.push_back("duplicate target: /m/" + std::to_string(i));
    for (int i = 0; i < 25; ++i) analysis.failures.push_back("/m/f" + std::to_string(i) + ": unreadable");
    SourceJob job;
    job.folders = {"/m", "/n"};
    HeadlessHost host([&] { return job_analysis_nodes(job, analysis); });
    const auto& doc = host.document();
    const auto lists = doc.by_tag("ul");
    ASSERT_EQ(lists.size(), 2U);
    EXPECT_EQ(doc.node(lists[0]).children.size(), 10U);
    EXPECT_EQ(doc.text_content(doc.node(lists[0]).children.back()), "duplicate target: /m/9");
    EXPECT_EQ(doc.node(lists[1]).children.size(), 10U);
    EXPECT_EQ(doc.text_content(doc.by_class("banner-title").at(1)), "25 file(s) failed metadata extraction");
    EXPECT_EQ(doc.text_content(doc.by_class("summary-line").at(0)), "/m\n/n");

    AppState state;
    state.jobs.push_back(job);
    state.jobs[0].status = job_status::Ready{};
    state.selected_job = 0;
    analysis.groups.push_back(PackageGroupView{"P", "HiRes", {}, std::nullopt, std::nullopt, "hires"});
    EXPECT_EQ(process_blocker(state, analysis), "naming conflicts must be resolved");
    analysis.conflicts.clear();
    EXPECT_EQ(process_blocker(state, analysis), std::nullopt);
    state.settings.in_place = false;
    EXPECT_EQ(process_blocker(state, analysis), "choose a destination folder");
    state.jobs[0].status = job_status::Done{};
    EXPECT_EQ(process_blocker(state, analysis), "job is not ready");
    EXPECT_EQ(process_blocker(state, std::nullopt), "no job selected");
}

TEST(AnalysisPackages, PackageCardsShowCodecResolutionAndMissingEssences) {
    // The cards are drawn from the analysis during the render: it lives as long as the host.
    std::optional<JobAnalysis> analysis{std::in_place};
    analysis->groups.push_back(PackageGroupView{"SOUND_ONLY", "UnknownRes", {{"A01", "a.mxf", "b.mxf", false}},
                                                std::nullopt, "2 of 6 essences missing", "unknown"});
    analysis->groups.push_back(PackageGroupView{
        "PIC", "LoRes", {{"V01", "p.mxf", "q.mxf", true}, {"V01", "r.mxf", "q.mxf", true}}, "DNxHR HQ", std::nullopt, "lores"});
    SourceJob job;
    HeadlessHost host([&] { return job_analysis_nodes(job, analysis); });
    const auto& doc = host.document();
    const auto cards = doc.by_class("group-card");
    ASSERT_EQ(cards.size(), 2U);
    EXPECT_EQ(doc.serialize(cards[0]),
              "<div class=\"group-card\"><div class=\"group-header\"><span class=\"package-name\">\"SOUND_ONLY\"</span>"
              "<span class=\"res-badge unknown\">\"UnknownRes\"</span></div><div class=\"essence-warning\">\"\u26a0 2 of 6 "
              "essences missing \u2014 the package may be incomplete\"</div><div class=\"rename-rows\" @on=\"scroll\">"
              "<div class=\"rename-row\"><span class=\"track\">\"A01\"</span><span class=\"old-name\">\"a.mxf\"</span>"
              "<span class=\"arrow\">\"\u2192\"</span><span class=\"new-name\">\"b.mxf\"</span></div></div></div>");
    EXPECT_EQ(doc.by_class("codec").size(), 1U);
    EXPECT_EQ(doc.by_class("conflict").size(), 2U);
}

TEST(AnalysisPackages, TheAnalysisIsMadeAgainOnlyWhenWhatItIsMadeFromChanges) {
    AppHarness ui;
    const auto card = ui.temp / "A001";
    const auto other = ui.temp / "A002";
    ovik::testing::copy_fixtures(ovik::testing::gui_fixtures_folder(), card, cama);
    ovik::testing::copy_fixtures(ovik::testing::gui_fixtures_folder(), other, {"PLAIN.V01.0B000005.mxf"});
    const JobId selected = drop_and_scan(ui, card);
    const auto made = ui.runtime.analysis_memo().computations();
    ASSERT_GE(made, 1U);

    // Renders with no write, as the update tick makes them, reuse it.
    for (int i = 0; i < 5; ++i) ui.host.root().render();
    EXPECT_EQ(ui.runtime.analysis_memo().computations(), made);

    // Another job's progress writes the state; the selected job's analysis is the same.
    ui.drop({other});
    ui.click(ui.in(ui.column("Jobs"), "job-card").at(0));
    ASSERT_EQ(ui.state().selected_job, selected);
    const auto before_progress = ui.runtime.analysis_memo().computations();
    for (std::uint64_t i = 1; i <= 3; ++i) {
        apply_job_event(ui.store(), job_event::ScanProgress{1, i, 3});
        ui.settle();
        EXPECT_EQ(ui.job(1).status, JobStatus(job_status::Analyzing{i, 3}));
    }
    EXPECT_EQ(ui.runtime.analysis_memo().computations(), before_progress);

    // A settings edit makes it again, and the names follow.
    const auto names_before = ui.texts("new-name");
    ui.host.check(ui.doc().by_role("checkbox").at(0), !ui.state().settings.res_marker);
    ui.settle();
    EXPECT_EQ(ui.runtime.analysis_memo().computations(), before_progress + 1);
    EXPECT_NE(ui.texts("new-name"), names_before);
}

const std::string move_warning_title = "Move cannot reach this destination \u2014 choose Copy";
const std::string move_what_to_do =
    ": a move stays on one file system (disk or partition), so every file would fail. Choose Copy to put the media on "
    "another disk.";

// A move into another disk would fail for every file: the column says so before Process, and says
// what to do, but Process stays the user's to press.
TEST(AnalysisPackages, AMoveIntoAnotherDiskIsWarnedBeforeProcessWithoutBlockingIt) {
    if (!std::filesystem::is_directory("/dev/shm")) GTEST_FAIL() << "this test needs /dev/shm as a second file system";
    AppHarness ui;
    const auto card = ui.temp / "A001";
    ovik::testing::copy_fixtures(ovik::testing::gui_fixtures_folder(), card, cama);
    drop_and_scan(ui, card);
    const ovik::testing::ScratchFolder other_disk("/dev/shm");
    set_destination(ui.store(), other_disk.path());
    set_in_place(ui.runtime.controller(), false);
    set_operation(ui.runtime.controller(), RunOperation::Move);
    ui.settle();

    const auto amber = ui.with_class("amber");
    ASSERT_EQ(amber.size(), 1U);
    EXPECT_EQ(ui.text(ui.in(amber[0], "banner-title").at(0)), move_warning_title);
    EXPECT_EQ(ui.text(amber[0]), move_warning_title + other_disk.path().string() +
                                     " is on another disk or partition than " + card.string() + move_what_to_do);
    EXPECT_EQ(blocker(ui), "");
    EXPECT_FALSE(process_disabled(ui));

    set_operation(ui.runtime.controller(), RunOperation::Copy);
    ui.settle();
    EXPECT_TRUE(ui.with_class("amber").empty());
    set_operation(ui.runtime.controller(), RunOperation::Move);
    set_destination(ui.store(), ui.temp / "out");  // not made yet: its parent's disk counts
    ui.settle();
    EXPECT_TRUE(ui.with_class("amber").empty());
}

// The warning looks at the disk, so the memo makes it again only when the files, the operation or
// where they go change: a keystroke in a name setting plans the names again and looks at nothing.
TEST(AnalysisPackages, TheMoveWarningLooksAtTheDiskOnlyWhenTheFilesOrWhereTheyGoChange) {
    std::vector<std::filesystem::path> looked_at;
    AnalysisMemo memo([&](const std::filesystem::path& folder) -> std::optional<dev_t> {
        looked_at.push_back(folder);
        return folder.native().starts_with("/cards") ? 1 : 2;
    });
    AppState state = testing::state_of({testing::job(0, job_status::Ready{}, {.scanned = true})});
    state.selected_job = 0;
    for (const char* path : {"/cards/A/a.mxf", "/cards/A/b.mxf", "/cards/B/c.mxf"}) {
        MxfFile file;
        file.path = path;
        file.file_name = file.path.filename().string();
        state.jobs[0].scan->files.push_back(file);
    }
    state.settings.operation = RunOperation::Move;
    state.settings.in_place = false;
    state.settings.destination = "/out";
    std::uint64_t version = 0;
    const auto warned = [&] {
        const auto& analysis = memo.get(state, ++version);
        return analysis.has_value() && analysis->move_warning.has_value();
    };
    ASSERT_TRUE(warned());
    // The first folder on another disk settles it.
    EXPECT_EQ(looked_at, (std::vector<std::filesystem::path>{"/out", "/cards/A"}));

    struct Step {
        const char* why;
        std::function<void(AppState&)> edit;
        bool remade;        // the analysis is made again
        std::size_t looks;  // how many folders the step looked at
        bool warned;
    };
    const Step steps[] = {
        {"a keystroke in the prefix", [](AppState& s) { s.settings.prefix = "X"; }, true, 0, true},
        {"and in the pattern", [](AppState& s) { s.settings.pattern = "{prefix}_{track}"; }, true, 0, true},
        {"a destination on the files' disk", [](AppState& s) { s.settings.destination = "/cards/out"; }, true, 3, false},
        {"a copy looks at nothing", [](AppState& s) { s.settings.operation = RunOperation::Copy; }, true, 0, false},
        {"a move again", [](AppState& s) { s.settings.operation = RunOperation::Move; }, true, 3, false},
        {"another disk again", [](AppState& s) { s.settings.destination = "/out"; }, true, 2, true},
        {"in place looks at nothing", [](AppState& s) { s.settings.in_place = true; }, true, 0, false},
        {"not in place", [](AppState& s) { s.settings.in_place = false; }, true, 2, true},
        {"a new scan of the job", [](AppState& s) { s.jobs[0].scan = ScanOutput(*s.jobs[0].scan); }, true, 2, true},
        {"a write that changes nothing of it", [](AppState&) {}, false, 0, true},
    };
    for (const Step& step : steps) {
        const std::size_t before = looked_at.size();
        const auto made = memo.computations();
        step.edit(state);
        EXPECT_EQ(warned(), step.warned) << step.why;
        EXPECT_EQ(memo.computations() - made, step.remade ? 1U : 0U) << step.why;
        EXPECT_EQ(looked_at.size() - before, step.looks) << step.why;
    }
}

TEST(AnalysisPackages, ThePackageNameModeAppliesTheSlashChoiceToNames) {
    AppHarness ui;
    const auto card = ui.temp / "DAY1";
    ovik::testing::copy_fixtures(ovik::testing::gui_fixtures_folder(), card, {"DAY1_CLIP_A.V01.0B1C2D01.mxf"});
    drop_and_scan(ui, card);
    const auto combined = ui.texts("new-name").at(0);
    ui.host.change(ui.doc().by_tag("select").at(1), "right");
    ui.settle();
    const auto right = ui.texts("new-name").at(0);
    EXPECT_NE(combined, right);
    EXPECT_NE(combined.find("DAY1"), std::string::npos);
    EXPECT_EQ(right.find("DAY1"), std::string::npos);
}

}  // namespace
}  // namespace ovik::ui
