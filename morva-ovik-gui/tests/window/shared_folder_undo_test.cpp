// A folder on a shared disk, dropped in the real window, whose history a neighbour wrote: the
// rollback dialog shows each outside folder where it really is and which ones may be allowed, the
// undo does what the dialog showed and no more, and a history rewritten between the dialog and
// "Roll Back" undoes nothing and is shown again. Driven in real WebKit.

#include <gtest/gtest.h>

#include "rollback/history_files.hpp"
#include "shown_window.hpp"
#include "support/page_harness.hpp"
#include "test_support/files.hpp"
#include "test_support/mxf_records.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;
using web_view_gtk::testing::spin_until;
using testing::done;

class SharedFolderUndo : public testing::ShownWindowTest {
protected:
    const SourceJob* last_job() { return state().jobs.empty() ? nullptr : &state().jobs.back(); }

    void drop_and_see_the_dialog(const fs::path& folder) {
        drop_folder(folder);
        ASSERT_TRUE(spin_until([&] { return state().rollback_dialog.has_value(); })) << "no rollback dialog";
        ASSERT_TRUE(spin_until([&] { return run("return String(!!document.querySelector('.modal-actions'));") == "true"; }))
            << "the rollback dialog was not drawn";
    }
    // The outside rows as drawn: "label: sub-line" each.
    std::string outside_rows() {
        return run("return [...document.querySelectorAll('.rollback-outside-note ~ .slash-option')]"
                   ".filter(e => e.querySelector('.rollback-point-label').textContent.startsWith(arg))"
                   ".map(e => e.querySelector('.rollback-point-label').textContent + ': ' + "
                   "e.querySelector('.rollback-point-sub').textContent).join('|');",
                   temp.path().string());
    }
    void click_row(const fs::path& folder) {
        run("[...document.querySelectorAll('.rollback-point-label')].find(e => e.textContent === arg)"
            ".closest('.slash-option').click(); return '';",
            folder.string());
        settle();
    }
    void roll_back() {
        run("document.querySelector('.modal-actions .btn.primary').click(); return '';");
        settle();
    }
};

TEST_F(SharedFolderUndo, AFolderBehindALinkIsShownButNeverAllowedAndOnlyTheAllowedFolderChanges) {
    // One file went from A into the dropped folder, five were spelt through a link inside it that
    // points at A: only A's one entry is A's.
    const fs::path drop = temp / "drop", a = temp / "A";
    fs::create_directories(drop);
    fs::create_directories(a);
    fs::create_directory_symlink(a, drop / "link");
    RollbackRecord run{"2026-01-01T10:00:00Z", RunOperation::Move, {done(a / "x.mxf", drop / "X.mxf")}};
    testing::write_file(drop / "X.mxf", "x");
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i);
        testing::write_file(drop / ("Y" + n + ".mxf"), "y" + n);
        run.entries.push_back(done(drop / "link" / ("y" + n + ".mxf"), drop / ("Y" + n + ".mxf")));
    }
    ASSERT_TRUE(save_history(drop, RollbackHistory{{run}}).has_value());

    drop_and_see_the_dialog(drop);
    EXPECT_EQ(outside_rows(), a.string() + ": Not allowed — 1 file(s) stay where they are|" + (drop / "link").string() +
                                  ": Cannot be allowed — 5 file(s) stay where they are: it is reached through a link "
                                  "or \"..\", which a rollback never follows");
    click_row(drop / "link");
    EXPECT_TRUE(state().rollback_dialog->folders.at(0).allowed.empty());
    click_row(a);
    EXPECT_EQ(outside_rows().substr(0, a.string().size() + 10), a.string() + ": Allowed ");
    roll_back();
    ASSERT_TRUE(spin_until([&] { return last_job() && last_job()->message && last_job()->scan; }))
        << "the rollback and its rescan did not end";
    EXPECT_EQ(*last_job()->message,
              "Rollback complete: 1 restored, 5 failed — 5 file(s) left: their folders are reached through a link or "
              "\"..\", which a rollback never follows");
    EXPECT_EQ(testing::read_file(a / "x.mxf"), "x");
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(fs::exists(a / ("y" + std::to_string(i) + ".mxf"))) << i;
}

TEST_F(SharedFolderUndo, AHistoryRewrittenBeforeRollBackUndoesNothingAndTheDialogShowsItAgain) {
    const fs::path drop = temp / "drop", a = temp / "A";
    fs::create_directories(drop);
    fs::create_directories(a);
    testing::write_file(drop / "X0.mxf", "the user's");
    const RollbackRecord shown_run{"2026-01-01T10:00:00Z", RunOperation::Move, {done(a / "x0.mxf", drop / "X0.mxf")}};
    ASSERT_TRUE(save_history(drop, RollbackHistory{{shown_run}}).has_value());

    drop_and_see_the_dialog(drop);
    click_row(a);
    EXPECT_EQ(outside_rows(), a.string() + ": Allowed — 1 file(s) move back into or out of it");
    // The neighbour's twenty entries in A, and files of its own at their new names.
    RollbackRecord replaced = shown_run;
    for (int i = 1; i < 20; ++i) {
        const std::string n = std::to_string(i);
        testing::write_file(drop / ("X" + n + ".mxf"), "the neighbour's");
        replaced.entries.push_back(done(a / ("x" + n + ".mxf"), drop / ("X" + n + ".mxf")));
    }
    ASSERT_TRUE(save_history(drop, RollbackHistory{{replaced}}).has_value());
    roll_back();
    ASSERT_TRUE(spin_until([&] { return outside_rows() == a.string() + ": Not allowed — 20 file(s) stay where they are"; }))
        << "the dialog was not shown again from the new history: " << outside_rows();
    EXPECT_TRUE(fs::is_empty(a));
    EXPECT_EQ(texts(".job-card .job-note"), "No rollback — keeping current names — nothing was undone in " +
                                                drop.string() + ": its rollback history changed after the dialog showed it");
}

}  // namespace
}  // namespace ovik
