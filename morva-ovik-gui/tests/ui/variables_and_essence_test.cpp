// The variables help and the incomplete-packages warning on the headless host.

#include <gtest/gtest.h>

#include "dialogs/essence_warning_actions.hpp"
#include "dialogs/variables_help_actions.hpp"
#include "projects/project_selection.hpp"
#include "ui/dialog_page.hpp"

namespace ovik::ui {
namespace {

using web_view::NodeId;

// Renders the variables help and the incomplete-packages warning, drives them with clicks and
// typed input, and compares the document with the state. The help edits a draft in variables_help,
// which reaches the settings and the stored row only through OK. The warning shows one job at a
// time from a queue kept in essence_dialog, and reads its rows from the jobs themselves, so
// changing a job changes what is shown or passed over.
class VariablesHelpPage : public testing::DialogPage {
protected:
    VariablesHelpPage() {
        edit([](AppState& s) { s.settings.pattern = "{prefix}_"; });
        open_variables_help(h.store);
        show(variables_help_dialog);
    }
    NodeId pattern() { return doc().by_tag("input").at(0); }
    // Finds the row by the text of its first child and returns the third child, the one that
    // inserts. An unknown placeholder throws, so a mistyped one ends the test instead of clicking
    // another row.
    NodeId insert_of(std::string_view placeholder) {
        for (NodeId row : by_class("learn-channel-row")) {
            if (text_of(doc().node(row).children.at(0)) == placeholder) return doc().node(row).children.at(2);
        }
        throw std::runtime_error("no row");
    }
};

TEST_F(VariablesHelpPage, ListsTheThirteenPlaceholdersAndShowsThePattern) {
    EXPECT_EQ(by_class("learn-channel-row").size(), 13u);
    EXPECT_EQ(text_of(doc().by_tag("code").at(0)), "{prefix}");
    EXPECT_EQ(text_of(doc().by_tag("code").at(12)), "{track}");
    EXPECT_EQ(texts("learn-hint").at(6), "Record / episode segment from Wizard");
    EXPECT_EQ(doc().node(pattern()).value, "{prefix}_");
    EXPECT_EQ(cls(by_class("modal").at(0)), "modal modal-learn");
}

TEST_F(VariablesHelpPage, InsertAppendsEachTimeAndOkStoresThePattern) {
    host().click(insert_of("{take}"));
    EXPECT_EQ(h.state().variables_help, "{prefix}_{take}");
    host().click(insert_of("{take}"));
    EXPECT_EQ(h.state().variables_help, "{prefix}_{take}{take}");
    EXPECT_EQ(doc().node(pattern()).value, "{prefix}_{take}{take}");
    // A click on the placeholder itself does nothing.
    EXPECT_EQ(host().click(doc().by_tag("code").at(3)).handlers_called, 0u);
    // Typing replaces the whole draft, both inserted placeholders included, so OK stores
    // "{camera}" alone.
    host().input(pattern(), "{camera}");
    host().click_text("OK");
    EXPECT_FALSE(shown());
    EXPECT_EQ(h.state().settings.pattern, "{camera}");
    EXPECT_EQ(stored_row("_default")->pattern, "{camera}");
}

TEST_F(VariablesHelpPage, CancelDropsTheEdit) {
    host().input(pattern(), "{track}");
    host().click_text("Cancel");
    EXPECT_FALSE(shown());
    EXPECT_EQ(h.state().settings.pattern, "{prefix}_");
}

// Three jobs with gap rows, each queued in its own edit: job 1 is shown, 2 and 3 wait. Job 1 has
// two rows, the others one.
class EssencePage : public testing::DialogPage {
protected:
    EssencePage() {
        edit([](AppState& s) {
            for (JobId id : {1, 2, 3}) {
                SourceJob job;
                job.id = id;
                job.folders = {"/media/card" + std::to_string(id)};
                job.gap_rows = {{"A00" + std::to_string(id), "HiRes", 2, 6}};
                s.jobs.push_back(job);
            }
            // The name holds markup characters; the tests expect them back as plain text,
            // "B<i>-LoRes".
            s.jobs[0].gap_rows.push_back({"B<i>", "LoRes", 1, 3});
        });
        for (JobId id : {1, 2, 3}) edit([&](AppState& s) { show_essence_warning(s, id); });
        show(essence_dialog);
    }
};

TEST_F(EssencePage, RowsAndTheQueueNoteWalkTheQueue) {
    EXPECT_EQ(texts("essence-gap-name"), (std::vector<std::string>{"A001-HiRes", "B<i>-LoRes"}));
    EXPECT_EQ(texts("essence-gap-detail"),
              (std::vector<std::string>{"HiRes — 2 of 6 essences missing", "LoRes — 1 of 3 essences missing"}));
    EXPECT_EQ(texts("modal-note"), std::vector<std::string>{"2 more job(s) with incomplete packages after this one."});
    // A second scan of the shown job does not queue it again.
    edit([](AppState& s) { show_essence_warning(s, 1); });
    EXPECT_EQ(texts("modal-note"), std::vector<std::string>{"2 more job(s) with incomplete packages after this one."});

    // Job 2 was rescanned complete: "OK" passes over it.
    edit([](AppState& s) { s.jobs[1].gap_rows.clear(); });
    host().click_text("OK");
    EXPECT_EQ(texts("essence-gap-name"), std::vector<std::string>{"A003-HiRes"});
    // Job 2 stays queued behind it, and "OK" passes over it again.
    EXPECT_EQ(texts("modal-note"), std::vector<std::string>{"1 more job(s) with incomplete packages after this one."});
    // Job 3 was shown with only job 2 behind it. Job 2 still has no gap rows, so nothing is left
    // to show and the dialog closes.
    host().click_text("OK");
    EXPECT_FALSE(shown());
}

TEST_F(EssencePage, ARemovedJobShowsNoRowsAndOkStillMovesOn) {
    // Only the job goes; the dialog still points at id 1, and has to render without finding it.
    edit([](AppState& s) { s.jobs.erase(s.jobs.begin()); });
    EXPECT_TRUE(by_class("essence-gap").empty());
    host().click_text("OK");
    EXPECT_EQ(h.state().essence_dialog->job_id, 2u);
}

TEST_F(EssencePage, ADoubleClickOnOkMovesOnOnce) {
    const NodeId ok = host().by_text("OK");
    // Both clicks arrive before a render, so the second comes from a button drawn for job 1. If it
    // counted, the dialog would move past job 2 to job 3.
    host().root().deliver(ok, web_view::UiEvent{web_view::EventType::Click});
    host().root().deliver(ok, web_view::UiEvent{web_view::EventType::Click});
    flush();
    EXPECT_EQ(h.state().essence_dialog->job_id, 2u);
}

}  // namespace
}  // namespace ovik::ui
