// The rollback dialog on the headless host: its folders, points newest first with the oldest
// chosen, the labels and sub-lines, the queue note, picking, and the buttons through a real
// rollback of renamed copies.

#include <gtest/gtest.h>

#include "projects/project_selection.hpp"
#include "ui/dialog_page.hpp"

namespace ovik::ui {
namespace {

using web_view::NodeId;

// The arguments fill the struct by position, so two swapped strings or two swapped counts still
// compile. The outside folders are left unset here; tests that need them assign `outside` on the
// returned point.
RollbackPoint point(std::string time, TextChoice<RunOperation> op, std::string before, std::string after, std::uint64_t files,
                    std::uint64_t undoable) {
    return RollbackPoint{std::move(time), std::move(op), std::move(before), std::move(after), files, undoable};
}

// Puts the dialog straight into the state, so the folder paths are only text and no history is
// read from disk. RollbackRoad below covers the way through real files.
class RollbackPage : public testing::DialogPage {
protected:
    // Jobs 0 to 3 are added first so that the ids the tests pass in `queued` name jobs that exist.
    // They are appended, not replaced, so a second call in one test would leave duplicate ids.
    void open(std::vector<RollbackFolder> folders, std::vector<JobId> queued = {}) {
        edit([&](AppState& s) {
            for (JobId id = 0; id < 4; ++id) {
                SourceJob job;
                job.id = id;
                job.folders = {"/media/card" + std::to_string(id)};
                job.status = job_status::RollbackFileFound{};
                s.jobs.push_back(job);
            }
            s.rollback_dialog = RollbackDialogState{std::move(folders), std::move(queued), 0};
        });
        show(rollback_dialog);
    }
    // The option rows of folder block f, in their order on the page.
    std::vector<NodeId> options(std::size_t f) {
        const NodeId block = by_class("rollback-folder").at(f);
        std::vector<NodeId> out;
        for (NodeId id : doc().node(block).children) {
            // Matched by prefix because a row's state is added to its class, as in "slash-option
            // selected" or "slash-option not-allowable". Other children of the block, such as the
            // folder's path, are passed over.
            if (cls(id).starts_with("slash-option")) out.push_back(id);
        }
        return out;
    }
    // Gives one mark per option row from top to bottom, "x" for the chosen one. With three points,
    // {"-", "-", "x", "-"} means the oldest is chosen, as the last mark belongs to "Don't roll
    // back".
    std::vector<std::string> selected(std::size_t f) {
        std::vector<std::string> out;
        for (NodeId id : options(f)) out.push_back(cls(id) == "slash-option selected" ? "x" : "-");
        return out;
    }
};

TEST_F(RollbackPage, PointsStandNewestFirstWithTheOldestChosenAndLabelledAsTheOriginalNames) {
    // The points are handed over oldest first and the page turns them round. The leading 0 is the
    // chosen index into that list, so it means the 2025-03-01 point, which is drawn third.
    open({RollbackFolder{0, "/media/card0",
                         {point("2025-03-01T14:05:09Z", RunOperation::Copy, "A001.mxf", "R1_V01.mxf", 3, 3),
                          point("2025-03-02T09:00:00Z", RunOperation::Move, "R1_V01.mxf", "R2_V01.mxf", 3, 0),
                          point("2025-03-03T10:00:00Z", run_operation_from_text("rename"), "", "", 0, 0)}}});
    EXPECT_EQ(texts("rollback-folder-dir"), std::vector<std::string>{"/media/card0"});
    EXPECT_EQ(texts("rollback-point-label"),
              (std::vector<std::string>{"Before 2025-03-03T10:00:00Z", "Before 2025-03-02T09:00:00Z",
                                        "Before 2025-03-01T14:05:09Z — original names", "Don't roll back"}));
    // An operation text without an enum value is printed as it came, and a run without example
    // names leaves its two places blank instead of dropping the row.
    EXPECT_EQ(texts("rollback-point-sub"),
              (std::vector<std::string>{"0 files (rename, 0 undoable) · restores e.g.  (currently )",
                                        "3 files (move, 0 undoable) · restores e.g. R1_V01.mxf (currently R2_V01.mxf)",
                                        "3 files (copy, 3 undoable) · restores e.g. A001.mxf (currently R1_V01.mxf)",
                                        "Keep the current names"}));
    EXPECT_EQ(selected(0), (std::vector<std::string>{"-", "-", "x", "-"}));
    // Each point keeps its own index for its key.
    EXPECT_EQ(doc().node(options(0).at(0)).key, "2");
    EXPECT_TRUE(by_class("modal-note").empty());

    // The top row is the newest point, which has index 2 of the three. The state must hold that
    // index and not the row number 0.
    host().click(options(0).at(0));
    EXPECT_EQ(h.state().rollback_dialog->folders[0].chosen, 2u);
    EXPECT_EQ(selected(0), (std::vector<std::string>{"x", "-", "-", "-"}));
    // The click lands on a child of the row and still has to reach the row's handler. Choosing no
    // rollback is stored as an empty `chosen`, not as an extra index.
    host().click(by_class("rollback-point-sub").at(3));  // inside "Don't roll back"
    EXPECT_EQ(h.state().rollback_dialog->folders[0].chosen, std::nullopt);
    EXPECT_EQ(selected(0), (std::vector<std::string>{"-", "-", "-", "x"}));
}

TEST_F(RollbackPage, EachFolderHasItsOwnChoiceAndTheQueueIsCounted) {
    open({RollbackFolder{0, "/media/a", {point("t1", RunOperation::Copy, "a", "b", 1, 1)}},
          RollbackFolder{0, "/media/b", {point("t2", RunOperation::Copy, "c", "d", 1, 1), point("t3", RunOperation::Move, "d", "e", 1, 1)}}},
         {1, 2});
    EXPECT_EQ(texts("rollback-folder-dir"), (std::vector<std::string>{"/media/a", "/media/b"}));
    EXPECT_EQ(texts("modal-note"),
              std::vector<std::string>{"2 more job(s) with rename history after this one — each gets the same choice."});
    // The second folder shows t3, then t2, then "Don't roll back", so row 2 is the last one. The
    // first folder must keep its own index 0.
    host().click(options(1).at(2));
    EXPECT_EQ(h.state().rollback_dialog->folders[0].chosen, 0u);
    EXPECT_EQ(h.state().rollback_dialog->folders[1].chosen, std::nullopt);
    EXPECT_EQ(selected(0), (std::vector<std::string>{"x", "-"}));
    // Nothing beside the buttons closes it.
    const AppState before = h.state();
    // A click on the backdrop and the Escape key are both tried. Comparing the whole state also
    // catches a change that leaves the dialog open, such as a lost choice.
    host().click(by_class("modal-overlay").at(0));
    host().key_down(by_class("modal").at(0), "Escape");
    EXPECT_EQ(h.state(), before);
}

TEST_F(RollbackPage, AFolderWhoseHistoryIsRefusedShowsWhyAndOffersNoPoint) {
    // A refused folder comes with no chosen index, no points and the error text that the page
    // quotes after its own wording.
    open({RollbackFolder{std::nullopt, "/media/refused", {}, "JSON parsing error: unexpected NUL byte at line 1, column 9"},
          RollbackFolder{0, "/media/card0", {point("t1", RunOperation::Copy, "a", "b", 1, 1)}}});
    EXPECT_EQ(texts("rollback-folder-dir"), (std::vector<std::string>{"/media/refused", "/media/card0"}));
    EXPECT_EQ(texts("amber"),
              std::vector<std::string>{
                  "Its rollback history cannot be read: JSON parsing error: unexpected NUL byte at line 1, column 9"});
    // Even "Don't roll back" is left out here, since there is nothing to decide. The readable
    // folder beside it keeps its point and its default choice.
    EXPECT_TRUE(options(0).empty());
    EXPECT_EQ(selected(1), (std::vector<std::string>{"x", "-"}));
}

TEST_F(RollbackPage, AnOutsideFolderThatCannotBeAllowedSaysWhyAndIsNoChoice) {
    RollbackPoint moved = point("t1", RunOperation::Move, "a", "b", 9, 9);
    // Only the first folder has an identity and no reason against it, so it alone can be allowed.
    // The counts 1, 5 and 3 add up to the point's 9 files, and each row must show its own count.
    moved.outside = {OutsideFolder{"/media/A", FolderIdentity{1, 2, std::nullopt}, 1, std::nullopt},
                     OutsideFolder{"/media/card0/link", std::nullopt, 5, NotAllowable::ThroughLink},
                     OutsideFolder{"/shared/later", std::nullopt, 3, NotAllowable::Missing}};
    open({RollbackFolder{0, "/media/card0", {moved}}});
    // The outside rows come first, then the point and "Don't roll back".
    EXPECT_EQ(texts("rollback-point-sub"),
              (std::vector<std::string>{
                  "Not allowed — 1 file(s) stay where they are",
                  "Cannot be allowed — 5 file(s) stay where they are: it is reached through a link or \"..\", which a "
                  "rollback never follows",
                  "Cannot be allowed — 3 file(s) stay where they are: it did not exist when this history was read",
                  "9 files (move, 9 undoable) · restores e.g. a (currently b)", "Keep the current names"}));
    EXPECT_EQ(cls(options(0).at(1)), "slash-option not-allowable");
    // Rows 1 and 2 are the two that cannot be allowed. Clicking them must leave the allowed list
    // empty, or the rollback would be given a folder it has to stay out of.
    for (const std::size_t row : {1u, 2u}) {
        host().click(options(0).at(row));
        EXPECT_TRUE(h.state().rollback_dialog->folders[0].allowed.empty()) << row;
    }
    // The row that can be allowed works as a switch of its own: the click stores the folder's path
    // and the sub-line changes from "Not allowed" to "Allowed".
    host().click(options(0).at(0));
    EXPECT_EQ(h.state().rollback_dialog->folders[0].allowed, std::vector<std::filesystem::path>{"/media/A"});
    EXPECT_EQ(texts("rollback-point-sub").at(0), "Allowed — 1 file(s) move back into or out of it");
}

TEST_F(RollbackPage, AFolderShownWithoutItsRecordsSaysWhyItAsksForEveryFolder) {
    RollbackPoint moved = point("t1", RunOperation::Move, "a", "b", 1, 1);
    moved.outside = {OutsideFolder{"/media/S", FolderIdentity{1, 2, std::nullopt}, 1, std::nullopt}};
    RollbackFolder shown{0, "/shared/D", {moved}};
    // This flag brings up the note. The point also needs an outside folder that can be allowed,
    // because the note asks the user to allow folders.
    shown.without_records = true;
    open({shown});
    EXPECT_EQ(texts("rollback-outside-note"),
              std::vector<std::string>{"Ovik could not write its project memory, so it does not rely on its records "
                                       "of these runs, and undoing them would also change files in other folders. "
                                       "Allow each folder the rollback may change; files of a folder left off stay "
                                       "where they are."});
}

TEST_F(RollbackPage, ADoubleClickOnContinueDoesNotDecideForTheNextJob) {
    open({RollbackFolder{0, "/media/card0", {point("t1", RunOperation::Copy, "a", "b", 1, 1)}}}, {1});
    // The queued job has no history on disk: the dialog closes and its scan starts as well.
    const NodeId cont = host().by_text("Continue");
    // Both clicks go to the same node before anything is flushed, as in a fast double click. The
    // expected {true, false} means that the first one acts and the second does nothing, so it
    // cannot answer for the job that follows.
    host().root().deliver(cont, web_view::UiEvent{web_view::EventType::Click});
    host().root().deliver(cont, web_view::UiEvent{web_view::EventType::Click});
    flush();
    EXPECT_EQ(ran, (std::vector<bool>{true, false}));
}

// A real folder renamed by an earlier run: dropped again, a point picked, "Roll Back".
class RollbackRoad : public testing::DialogPage {};

TEST_F(RollbackRoad, RollBackRestoresThePickedPointAndRescans) {
    // Renaming in place with the prefix in the pattern makes each run below change the name of the
    // same file in the same folder.
    edit([](AppState& s) {
        s.settings.mode = NamingMode::Variables;
        s.settings.pattern = "{prefix}_{track}";
        s.settings.in_place = true;
    });
    const auto card = folder_of("card", {{"PLAIN.V01.0B000005.mxf", ""}});
    // The two runs take the file from PLAIN.V01.0B000005.mxf to R1_V01.mxf and then to R2_V01.mxf,
    // which leaves two points to choose from.
    for (const std::string prefix : {"R1", "R2"}) process_with(card, prefix);
    ASSERT_EQ(media_names(card), std::vector<std::string>{"R2_V01.mxf"});

    // Dropping the folder again makes a new job at the end of the list, and the dialog opens from
    // the history that the two runs left behind.
    add_source_folder(h.controller, {card});
    const JobId job = h.state().jobs.back().id;
    show(rollback_dialog);
    ASSERT_TRUE(shown());
    EXPECT_EQ(texts("rollback-point-sub").at(0), "1 files (move, 1 undoable) · restores e.g. R1_V01.mxf (currently R2_V01.mxf)");
    // The dialog starts on the oldest point, which would bring back the original name. Picking the
    // top row undoes the second run alone, so R1_V01.mxf is expected below.
    host().click(by_class("slash-option").at(0));  // the newest run only
    host().click_text("Roll Back");
    // The dialog closes on the click itself, while the files are only moved once the jobs are run
    // on the next line.
    EXPECT_FALSE(shown());
    h.run_jobs();
    EXPECT_EQ(media_names(card), std::vector<std::string>{"R1_V01.mxf"});
    EXPECT_EQ(h.job(job).status, JobStatus(job_status::Ready{}));
    EXPECT_EQ(h.job(job).message, "Rollback complete: 1 restored, 0 failed");
    // The rollback changed the names on disk, so the job needs a fresh scan before it is ready
    // again. The assert guards the access to `scan` after it.
    ASSERT_TRUE(h.job(job).scan.has_value());
    EXPECT_EQ(h.job(job).scan->files.size(), 1u);
}

}  // namespace
}  // namespace ovik::ui
