// The Jobs column: cards drawn from the job list, and folders becoming jobs through the drop zone
// and the folder picker, driven through the document.

#include <gtest/gtest.h>

#include "ui_test_support.hpp"
#include "support/gui_fixtures.hpp"
#include "ui/columns.hpp"

namespace ovik::ui {
namespace {

using testing::AppHarness;
using testing::job;
using testing::state_of;

TEST(JobsColumn, EachStatusGivesItsCardClassChipAndRemoveButton) {
    struct Case {
        // Each row pairs a status with the full class attribute, the chip's text and whether a
        // remove button is drawn. The class is compared as a whole string, so the order of its
        // words matters.
        JobStatus status;
        std::string card_class;
        std::string chip;
        bool removable;
    };
    const std::vector<Case> cases = {
        {job_status::Analyzing{3, 9}, "job-card selectable analyzing", "Analyzing 3/9", true},
        {job_status::Ready{}, "job-card selectable ready", "Ready", true},
        // A job being processed cannot be removed: its files are being copied or moved.
        {job_status::Processing{2, 5}, "job-card selectable processing", "Processing 2/5", false},
        {job_status::Done{}, "job-card selectable done", "Done", true},
        {job_status::RolledBack{}, "job-card selectable rolledback", "Rolled back", true},
        {job_status::RollbackFileFound{}, "job-card selectable analyzing", "Rollback file found", true},
        // The failure's text is not on the card.
        {job_status::Failed{"disk on fire"}, "job-card selectable failed", "Failed", true},
    };
    std::vector<SourceJob> jobs;
    // The index doubles as the job's number, so the numbers are unique and cards[i] can be
    // compared with cases[i] below.
    for (std::size_t i = 0; i < cases.size(); ++i) jobs.push_back(job(i, cases[i].status));
    AppHarness ui(state_of(std::move(jobs)));

    const auto column = ui.column("Jobs");
    const auto cards = ui.in(column, "job-card");
    ASSERT_EQ(cards.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].chip);
        EXPECT_EQ(ui.attribute(cards[i], "class"), cases[i].card_class);
        EXPECT_EQ(ui.text(ui.in(cards[i], "chip").at(0)), cases[i].chip);
        // The prefix "job-card selectable " is 20 characters long, so substr(20) leaves the status
        // word: "job-card selectable failed" gives "chip failed". A change to that prefix needs a
        // new offset here.
        EXPECT_EQ(ui.attribute(ui.in(cards[i], "chip").at(0), "class"), "chip " + cases[i].card_class.substr(20));
        EXPECT_EQ(ui.in(cards[i], "job-remove").size(), cases[i].removable ? 1U : 0U);
    }
    // The text for an empty list must not be drawn beside cards.
    EXPECT_TRUE(ui.in(column, "analysis-empty").empty());
}

TEST(JobsColumn, NumbersCountsAndTitles) {
    auto scanned = job(7, job_status::Ready{}, {.folders = {"/media/MXF/1"}});
    // The number of files on a card comes from the scan result, so twelve default files are enough
    // to read "12 files"; the jobs without a scan read "0 files".
    scanned.scan = ScanOutput{std::vector<MxfFile>(12), {}};
    auto without_folders = job(1235, job_status::Analyzing{});
    // Cleared by hand so that the job certainly has no folder, whatever the helper fills in.
    without_folders.folders.clear();
    std::vector<SourceJob> jobs = {
        job(0, job_status::Analyzing{}, {.folders = {"/media/A001/"}}),
        scanned,
        job(12, job_status::Analyzing{}, {.folders = {"/media/B", "/media/C"}}),
        job(1234, job_status::Analyzing{}, {.folders = {"/"}}),
        without_folders,
        job(1236, job_status::Analyzing{}, {.folders = {std::filesystem::path("/media/bad\xff")}}),
    };
    AppHarness ui(state_of(std::move(jobs)));
    // Numbers are padded to three digits, so 7 becomes 007 and 12 becomes 012, while 1234 stays as
    // it is. The folder count is added for the job with two folders, but not for those with one or
    // none.
    EXPECT_EQ(ui.texts("job-sub"), (std::vector<std::string>{
                                        "JOB:000 \u00b7 0 files",
                                        "JOB:007 \u00b7 12 files",
                                        "JOB:012 \u00b7 0 files \u00b7 2 folders",
                                        "JOB:1234 \u00b7 0 files",  // longer numbers keep all their digits
                                        "JOB:1235 \u00b7 0 files",
                                        "JOB:1236 \u00b7 0 files",
                                    }));
    const auto titles = ui.in(ui.column("Jobs"), "job-title");
    std::vector<std::string> title_texts;
    for (auto id : titles) title_texts.push_back(ui.text(id));
    // The title is the last name in the first folder's path: "/media/A001/" gives A001, and the
    // job with B and C gives B. A root and a job without folders have no such name and fall back
    // to "Job", and the invalid byte is shown as U+FFFD.
    EXPECT_EQ(title_texts, (std::vector<std::string>{"A001", "1", "B", "Job", "Job", "bad\xEF\xBF\xBD"}));
}

TEST(JobsColumn, WithoutJobsTheDropZoneAndTheEmptyTextShow) {
    AppHarness ui;
    const auto column = ui.column("Jobs");
    ASSERT_EQ(ui.in(column, "dropzone").size(), 1U);
    EXPECT_EQ(ui.text(ui.in(column, "big").at(0)), "Drop folders here");
    EXPECT_EQ(ui.text(ui.in(column, "small").at(0)), "or click to browse \u2014 e.g. Avid MediaFiles/MXF/1");
    EXPECT_EQ(ui.text(ui.in(column, "analysis-empty").at(0)), "No jobs yet.\nDrop a folder of MXF media to get started.");
}

TEST(JobsColumn, DroppingTwoFoldersMakesTwoScannedJobsAndSelectsTheSecond) {
    AppHarness ui;
    const auto first = ui.temp / "A001";
    const auto second = ui.temp / "A002";
    const auto fixtures = ovik::testing::gui_fixtures_folder();
    ovik::testing::copy_fixtures(fixtures, first, {"SHOW_CAMA_230415_1010.V01.0B1C2D04.mxf"});
    ovik::testing::copy_fixtures(fixtures, second, {"PLAIN.V01.0B000005.mxf", "REEL1.V01.0B000006.mxf"});
    const auto zone = ui.with_class("dropzone").at(0);

    ui.host.drag(zone, web_view::EventType::DragEnter);
    ui.settle();
    // The zone is looked up again after the render, so the check reads the class in the current
    // document.
    EXPECT_EQ(ui.attribute(ui.with_class("dropzone").at(0), "class"), "dropzone dragging");
    const auto dropped = ui.drop({first, second});
    // Preventing the default keeps the browser from handling the dropped items itself, for example
    // by opening them.
    EXPECT_TRUE(dropped.default_prevented);
    EXPECT_EQ(ui.attribute(ui.with_class("dropzone").at(0), "class"), "dropzone");

    // Both jobs are in the list before any scan has run, because the runner still holds the queued
    // work.
    ASSERT_EQ(ui.state().jobs.size(), 2U);
    EXPECT_EQ(ui.state().jobs[0].folders, std::vector<std::filesystem::path>{first});
    EXPECT_EQ(ui.state().jobs[1].folders, std::vector<std::filesystem::path>{second});
    // This is the job's number, not a count: numbering starts at 0, so the second folder became
    // job 1.
    EXPECT_EQ(ui.state().selected_job, 1U);
    ui.run_jobs();
    // The counts match the one and two fixture files copied into the folders, which shows that
    // each job scanned its own folder.
    EXPECT_EQ(ui.texts("job-sub"),
              (std::vector<std::string>{"JOB:000 \u00b7 1 files", "JOB:001 \u00b7 2 files"}));
    const auto cards = ui.in(ui.column("Jobs"), "job-card");
    EXPECT_EQ(ui.attribute(cards[1], "class"), "job-card selectable ready selected");
}

TEST(JobsColumn, TheHighlightStaysWhileTheDragMovesOntoTheZonesOwnText) {
    AppHarness ui;
    const auto zone = ui.with_class("dropzone").at(0);
    // The text lies inside the zone, so drag events on it also bubble up to the zone's handlers.
    const auto big = ui.in(zone, "big").at(0);
    auto zone_class = [&] { return ui.attribute(ui.with_class("dropzone").at(0), "class"); };
    ui.host.drag(zone, web_view::EventType::DragEnter);
    // Onto the zone's text: the page enters the text before it leaves the zone.
    ui.host.drag(big, web_view::EventType::DragEnter);
    // Counted as a depth, the two enters give 2 and this leave gives 1, so the drag is still
    // inside. A plain on/off flag would be switched off here and the highlight would be lost.
    ui.host.drag(zone, web_view::EventType::DragLeave);
    ui.settle();
    EXPECT_EQ(zone_class(), "dropzone dragging");
    // Back off the text and out of the zone.
    ui.host.drag(zone, web_view::EventType::DragEnter);
    // The enter before this line raises the depth from 1 to 2; this leave brings it back to 1 and
    // the next one to 0, which ends the highlight.
    ui.host.drag(big, web_view::EventType::DragLeave);
    ui.host.drag(zone, web_view::EventType::DragLeave);
    ui.settle();
    EXPECT_EQ(zone_class(), "dropzone");
    // A drop over the text ends the drag: no leave follows it.
    ui.host.drag(zone, web_view::EventType::DragEnter);
    ui.host.drag(big, web_view::EventType::DragEnter);
    // The depth is 2 at this point and no leave will lower it, so the drop itself has to set it
    // back to zero.
    ui.drop({});
    EXPECT_EQ(zone_class(), "dropzone");
    // The class alone would not show a wrong leftover count. With 1 left over, the next drag would
    // go to 2 and back to 1, and the highlight would stay after the drag had left.
    EXPECT_EQ(ui.columns_view().drag_depth, 0);
}

TEST(JobsColumn, ADropWithoutPathsAndALeaveChangeNoJob) {
    AppHarness ui;
    const auto zone = ui.with_class("dropzone").at(0);
    ui.host.drag(zone, web_view::EventType::DragEnter);
    ui.host.drag(zone, web_view::EventType::DragLeave);
    ui.settle();
    EXPECT_EQ(ui.attribute(ui.with_class("dropzone").at(0), "class"), "dropzone");
    // A browser accepts a drop only where the drag-over event's default is prevented; without this
    // the zone would receive no drop.
    EXPECT_TRUE(ui.host.drag(zone, web_view::EventType::DragOver).default_prevented);
    ui.drop({});
    EXPECT_TRUE(ui.state().jobs.empty());
    // An empty drop uses up no job number either, so the next real job would still be number 0.
    EXPECT_EQ(ui.state().next_job_id, 0U);
    EXPECT_EQ(ui.runner.pending(), 0U);
}

TEST(JobsColumn, BrowsingMakesOneJobPerPickedFolderAndACancelMakesNone) {
    AppHarness ui;
    // The answer has to be prepared before the click, because a click with no answer left counts
    // as a cancel. The three folders are never created, which does no harm as the queued jobs are
    // not run here.
    ui.picker.answer_next({ui.temp / "x", ui.temp / "y", ui.temp / "z"});
    ui.click(ui.with_class("dropzone").at(0));
    ASSERT_EQ(ui.picker.requests.size(), 1U);
    EXPECT_TRUE(ui.picker.requests[0].multiple);
    EXPECT_EQ(ui.picker.requests[0].title, "");
    EXPECT_FALSE(ui.picker.requests[0].start_folder);
    ASSERT_EQ(ui.state().jobs.size(), 3U);
    EXPECT_EQ(ui.state().jobs[2].folders, std::vector<std::filesystem::path>{ui.temp / "z"});
    // As with a drop, the job made last is the selected one: three folders give jobs 0, 1 and 2.
    EXPECT_EQ(ui.state().selected_job, 2U);

    ui.click(ui.with_class("dropzone").at(0));  // no answer left: the user cancelled
    EXPECT_EQ(ui.state().jobs.size(), 3U);
}

TEST(JobsColumn, SelectingAndRemovingCards) {
    AppHarness ui(state_of({job(0, job_status::Ready{}), job(1, job_status::Ready{}), job(2, job_status::Done{})}));
    // Collects the cards anew at each call, since every removal shortens the list and an earlier
    // set of ids could be out of date.
    auto cards = [&] { return ui.in(ui.column("Jobs"), "job-card"); };
    ui.click(cards()[1]);
    EXPECT_EQ(ui.state().selected_job, 1U);

    // The remove button does not also select its card.
    ui.click(ui.in(cards()[2], "job-remove").at(0));
    EXPECT_EQ(ui.state().jobs.size(), 2U);
    // Job 1 was selected before the click. If the click had also reached the card of job 2, the
    // selection would have moved away from 1.
    EXPECT_EQ(ui.state().selected_job, 1U);

    // Removing the selected job leaves none selected.
    ui.click(ui.in(cards()[1], "job-remove").at(0));
    // Jobs 0 and 1 were left and the card at index 1 was removed, so job 0 remains; it is not
    // selected in place of the removed one.
    EXPECT_EQ(ui.state().jobs.size(), 1U);
    EXPECT_FALSE(ui.state().selected_job);
    EXPECT_EQ(ui.attribute(ui.in(cards()[0], "job-remove").at(0), "title"), "Remove job");
}

}  // namespace
}  // namespace ovik::ui
