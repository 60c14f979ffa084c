// The set-up, project, variables help, incomplete-packages and rollback dialogs in a real page:
// the browser's own click rules on option rows, keys in the rename input, the caret of the
// pattern field under a stream of job events, and the rollback dialog's whole road on real files.

#include <gtest/gtest.h>

#include <thread>

#include "dialogs/essence_warning_actions.hpp"
#include "dialogs/variables_help_actions.hpp"
#include "projects/project_dialog_actions.hpp"
#include "rollback/history_files.hpp"
#include "event_channel/channel.hpp"
#include "web_view_gtk/main_loop_wake.hpp"
#include "window/dialog_web_page.hpp"

namespace ovik::ui {
namespace {

// The tests here put a dialog's state into the store before they call show, so the first draw
// already has something to place. From then on a click runs from the page through the emitted
// action into the controller's state, and the redraw brings it back to the page. This fixture does
// the set-up part in its constructor, so its tests begin with the dialog open.
class SetupWeb : public testing::DialogWebPage {
protected:
    SetupWeb() {
        edit([](AppState& s) { s.setup_dialog = SetupDialogState{.project = "Night Shift", .job_id = 0}; });
        show(setup_dialog);
    }
    bool labels() { return h.state().setup_dialog->audio_labels; }
    // Reads the live checked property of the second checkbox, not the state. Comparing it with
    // labels() catches a box that the browser toggled but the state did not follow, or the
    // reverse.
    bool labels_box() { return run("return String(document.querySelectorAll('input[type=checkbox]')[1].checked);") == "true"; }
};

// A click on a label's text reaches the row twice, once from the text and once from the click the
// browser then sends to the checkbox. Handling both would flip the option back, so the state is
// checked after each single click.
TEST_F(SetupWeb, EveryClickInAnOptionRowFlipsItOnce) {
    screenshot("setup-dialog");
    // The checkbox itself, its label's texts and the row's own border: each flips the option
    // once, and the box follows the option.
    const std::vector<std::pair<std::string, int>> targets = {
        {"input[type=checkbox]", 1}, {".project-option-name", 1}, {".setup-option-sub", 1},
        {".wizard-angle-row", 1},    {".slash-option", 1},        {"input[type=checkbox]", 1},
    };
    // The option starts off, so the six clicks must give true, false, true, false, true, false.
    bool expected = false;
    for (const auto& [selector, at] : targets) {
        SCOPED_TRACE(selector);
        click(selector, at);
        expected = !expected;
        EXPECT_EQ(labels(), expected);
        EXPECT_EQ(labels_box(), expected);
        EXPECT_EQ(run("return document.querySelectorAll('.slash-option')[1].className;"),
                  expected ? "slash-option selected" : "slash-option");
    }
    // All the clicks went to the second row, so the first row's option must still be on.
    EXPECT_TRUE(h.state().setup_dialog->metadata_wizard);
}

TEST_F(SetupWeb, NeitherABackdropClickNorEscapeClosesIt) {
    // Whole states are compared, so a side effect outside the set-up dialog would fail the test as
    // well.
    const AppState before = h.state();
    click(".modal-overlay");
    key(".modal", "Escape");
    key("input[type=checkbox]", "Escape");
    EXPECT_EQ(h.state(), before);
    EXPECT_EQ(count(".modal"), 1u);
}

class ProjectWeb : public testing::DialogWebPage {
protected:
    // The rows are stored before the dialog opens, so that it can list them. The media_differs
    // edit has to come last, because it dereferences project_dialog, which is empty until the
    // dialog is opened.
    ProjectWeb() {
        for (const std::string name : {"_default", "Default", "show <b>1</b>"}) store_row(name, default_project_settings());
        open_project_dialog(h.store);
        edit([](AppState& s) { s.project_dialog->media_differs = true; });
        show(project_dialog);
    }
};

TEST_F(ProjectWeb, TheRenameInputKeepsItsClicksAndKeys) {
    screenshot("project-dialog");
    // The tags must come out as literal text, and the next check finds no b element made from
    // them: a project name is drawn as text, not as markup.
    EXPECT_EQ(text(".project-option-name", 2), "show <b>1</b>");
    EXPECT_EQ(count(".project-option-name b"), 0u);
    // No project is current yet, and the first row is the one marked as selected.
    EXPECT_EQ(run("return document.querySelectorAll('.slash-option')[0].className;"), "slash-option project-option selected");
    EXPECT_EQ(run("return document.querySelectorAll('.slash-option')[1].className;"), "slash-option project-option");

    // The first row has no rename button, so button 1 belongs to the third row, the one with tags
    // in its name.
    click("button[title='Rename project']", 1);
    ASSERT_EQ(count(".project-rename-row input"), 1u);
    EXPECT_EQ(run("return String(document.activeElement === document.querySelector('.project-rename-row input'));"),
              "true");
    screenshot("project-dialog-rename");
    // A click on a row switches project and closes the dialog. One inside the input bubbles
    // towards that row and must do neither.
    click(".project-rename-row input");
    EXPECT_TRUE(h.state().project_dialog.has_value());
    EXPECT_EQ(h.state().current_project, std::nullopt);

    // Escape drops the typed text: the draft is emptied and the stored names stay as they were.
    type(".project-rename-row input", "tour");
    key(".project-rename-row input", "Escape");
    EXPECT_EQ(count(".project-rename-row"), 0u);
    EXPECT_EQ(h.state().project_dialog->rename_text, "");
    {
        auto connection = memory();
        EXPECT_EQ(list_project_names(connection).value(), (std::vector<std::string>{"_default", "Default", "show <b>1</b>"}));
    }

    // Escape elsewhere does nothing.
    const AppState before = h.state();
    key(".project-new input", "Escape");
    key(".modal", "Escape");
    EXPECT_EQ(h.state(), before);

    click("button[title='Rename project']", 1);
    // The trailing space is typed on purpose: Enter stores the name as "tour", without it.
    type(".project-rename-row input", "tour ");
    key(".project-rename-row input", "Enter");
    auto connection = memory();
    EXPECT_EQ(list_project_names(connection).value(), (std::vector<std::string>{"_default", "Default", "tour"}));
    EXPECT_EQ(text(".project-option-name", 2), "tour");
}

TEST_F(ProjectWeb, AQuestionRowDoesNotSwitchButTheRowDoes) {
    // As with renaming, the first row has no delete button, so button 0 asks about Default, the
    // second row.
    click("button[title='Delete project']", 0);
    EXPECT_EQ(text(".project-delete-label"), "Delete Default?");
    screenshot("project-dialog-delete");
    click(".project-delete-label");
    click(".project-delete-row");
    EXPECT_EQ(h.state().current_project, std::nullopt);
    click(".slash-option", 1);
    EXPECT_EQ(h.state().current_project, "Default");
    EXPECT_EQ(count(".modal"), 0u);
}

class VariablesWeb : public testing::DialogWebPage {};

TEST_F(VariablesWeb, TypingKeepsTheCaretWhileJobEventsArrive) {
    edit([](AppState& s) {
        s.settings.pattern = "{prefix}_";
        // The job has to exist before the worker starts, since the drain callback dereferences
        // what find_job returns for id 7.
        SourceJob job;
        job.id = 7;
        s.jobs.push_back(job);
    });
    open_variables_help(h.store);
    show(variables_help_dialog);
    screenshot("variables-help-dialog");
    // Each click on this row's button appends {take} to the draft, which began as the settings'
    // pattern.
    click(".learn-channel-row button", 9);
    click(".learn-channel-row button", 9);
    EXPECT_EQ(value(".learn-field input"), "{prefix}_{take}{take}");

    type(".learn-field input", "{prefix}_{camera} ");
    // Typing left the caret at the end, position 18. Position 3 is inside the text, so a redraw
    // that reset the caret to either end would show.
    run("document.querySelector('.learn-field input').setSelectionRange(3, 3); return '';");

    // A worker reports progress of a scan; each event is one write of the state.
    auto [sender, receiver] = event_channel::channel<std::uint64_t>();
    std::uint64_t seen = 0;
    // The write handle lives for one event only, so 300 events make 300 separate writes, and each
    // one asks the page for a redraw through the subscription made in show.
    web_view_gtk::MainLoopWake wake([&] {
        receiver.drain([&](std::uint64_t done) {
            auto state = h.store.write();
            find_job(*state, 7)->status = job_status::Analyzing{done, 300};
            seen = done;
        });
    });
    // The waker is set before the worker starts, so that even the first event can wake the loop.
    // The worker itself touches nothing but the sender; the state and seen are changed in the
    // drain callback.
    receiver.set_wake(wake.waker());
    std::thread worker([sender = std::move(sender)] {
        for (std::uint64_t i = 1; i <= 300; ++i) sender.send(i);
    });
    ASSERT_TRUE(web_view_gtk::testing::spin_until([&] { return seen == 300; }));
    worker.join();
    // The last event may be in the state but not yet on the page, so the drawing is awaited before
    // the field is read.
    page().settle();
    EXPECT_EQ(run("const f = document.querySelector('.learn-field input');"
                  "return [document.activeElement === f, f.value, f.selectionStart, f.selectionEnd].join('|');"),
              "true|{prefix}_{camera} |3|3");
    EXPECT_EQ(h.state().variables_help, "{prefix}_{camera} ");
}

class EssenceWeb : public testing::DialogWebPage {};

TEST_F(EssenceWeb, ShowsTheGapsAndTheQueue) {
    edit([](AppState& s) {
        for (JobId id : {1, 2}) {
            SourceJob job;
            job.id = id;
            job.gap_rows = {{"A00" + std::to_string(id) + "C005_230415_R1AB", "HiRes", 1, 2}, {"B002", "LoRes", 2, 6}};
            s.jobs.push_back(job);
            // The first call shows job 1's warning and the second queues job 2 behind it, hence "1
            // more job(s)". Closing the first brings up job 2, with no note because the queue is
            // then empty.
            show_essence_warning(s, id);
        }
    });
    show(essence_dialog);
    screenshot("essence-dialog");
    EXPECT_EQ(text(".essence-gap-name"), "A001C005_230415_R1AB-HiRes");
    EXPECT_EQ(text(".modal-note"), "1 more job(s) with incomplete packages after this one.");
    click(".modal-actions button");
    EXPECT_EQ(h.state().essence_dialog->job_id, 2u);
    EXPECT_EQ(count(".modal-note"), 0u);
}

// A folder renamed by two earlier runs, added again: the dialog offers its points, the user
// picks the newer run and rolls back; the files get their names back and the job is scanned.
class RollbackWeb : public testing::DialogWebPage {};

TEST_F(RollbackWeb, PickAPointRollBackAndTheFilesComeBack) {
    // The naming settings come before the runs because process_with renames by them; with {prefix}
    // in the pattern, R1 and R2 give different names.
    edit([](AppState& s) {
        s.settings.mode = NamingMode::Variables;
        s.settings.pattern = "{prefix}_{package_name}_{track}";
        s.settings.in_place = true;
    });
    const auto card = folder_of("card", {{"PLAIN.V01.0B000005.mxf", ""}, {"REEL1.V01.0B000006.mxf", ""}});
    const auto second = folder_of("second", {{"REEL2.V01.0B000007.mxf", ""}});
    process_with(card, "R1");
    // These are the names between the two runs, which undoing only R2 must bring back. The later
    // check that R2 changed them keeps that comparison from passing without any rollback.
    const auto after_first = media_names(card);
    process_with(card, "R2");
    process_with(second, "S1");
    const auto second_renamed = media_names(second);
    ASSERT_TRUE(std::filesystem::exists(card / "rollback.ovik"));
    ASSERT_NE(media_names(card), after_first);

    // The folders dropped again, together: one job, one dialog with two folder blocks.
    add_source_folder(h.controller, {card, second});
    const JobId job = h.state().jobs.back().id;
    show(rollback_dialog);
    screenshot("rollback-dialog");
    EXPECT_EQ(count(".rollback-folder"), 2u);
    // Points are stored oldest first but drawn newest first: label 0 is points[1], and label 1 is
    // points[0], the original names. The oldest point is the one selected at the start.
    EXPECT_EQ(text(".rollback-point-label", 0), "Before " + h.state().rollback_dialog->folders[0].points[1].created_utc);
    EXPECT_TRUE(text(".rollback-point-label", 1).ends_with(" — original names"));
    EXPECT_EQ(run("return document.querySelectorAll('.rollback-folder')[0].querySelectorAll('.slash-option.selected .rollback-point-label')[0].textContent;"),
              text(".rollback-point-label", 1));

    // The first folder's newest run, the second folder's "Don't roll back".
    run("document.querySelectorAll('.rollback-folder')[0].querySelectorAll('.slash-option')[0].click(); return '';");
    // This folder had a single run, so option 0 is its point and option 1 is "Don't roll back",
    // which leaves chosen empty.
    run("document.querySelectorAll('.rollback-folder')[1].querySelectorAll('.slash-option')[1].click(); return '';");
    EXPECT_EQ(h.state().rollback_dialog->folders[0].chosen, 1u);
    EXPECT_EQ(h.state().rollback_dialog->folders[1].chosen, std::nullopt);
    click(".modal-actions .btn.primary");
    EXPECT_EQ(count(".modal"), 0u);

    // Confirming only closes the dialog and queues the work. Running the jobs restores card's two
    // files and then scans both folders, so the job ends Ready with 2 + 1 = 3 files.
    h.run_jobs();
    EXPECT_EQ(media_names(card), after_first);
    EXPECT_EQ(media_names(second), second_renamed);  // "Don't roll back"
    EXPECT_EQ(h.job(job).message, "Rollback complete: 2 restored, 0 failed");
    EXPECT_EQ(h.job(job).status, JobStatus(job_status::Ready{}));
    ASSERT_TRUE(h.job(job).scan.has_value());
    EXPECT_EQ(h.job(job).scan->files.size(), 3u);
}

TEST_F(RollbackWeb, AFolderWhoseHistoryIsRefusedIsNamedWithTheReason) {
    const auto card = folder_of("card", {{"PLAIN.V01.0B000005.mxf", ""}});
    const auto refused = folder_of("refused", {{"REEL1.V01.0B000006.mxf", ""}});
    process_with(card, "R1");
    // The JSON breaks off inside the array, so this history cannot be parsed, while card has a
    // valid one from its run.
    ovik::testing::write_file(refused / "rollback.ovik", "{\"runs\": [");

    add_source_folder(h.controller, {refused, card});
    show(rollback_dialog);
    screenshot("rollback-dialog-refused");
    EXPECT_EQ(count(".rollback-folder"), 2u);
    EXPECT_EQ(text(".rollback-folder-dir", 0), refused.string());
    EXPECT_EQ(text(".rollback-folder .banner.amber", 0),
              "Its rollback history cannot be read: " + h.state().rollback_dialog->folders[0].refused.value());
    EXPECT_TRUE(text(".rollback-folder .banner.amber", 0).starts_with("Its rollback history cannot be read: JSON parsing error: "));
    // A refused folder offers nothing to choose, yet the other folder keeps its two options: its
    // one run and "Don't roll back".
    EXPECT_EQ(run("return String(document.querySelectorAll('.rollback-folder')[0].querySelectorAll('.slash-option').length);"), "0");
    EXPECT_EQ(run("return String(document.querySelectorAll('.rollback-folder')[1].querySelectorAll('.slash-option').length);"), "2");
}

}  // namespace
}  // namespace ovik::ui
