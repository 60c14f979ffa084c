// The real dialogs in the root component: while several records are set, only the dialogs that
// nothing hides are drawn; a hidden one keeps its record and shows when its hiders close.

#include <gtest/gtest.h>

#include "projects/project_dialog_actions.hpp"
#include "ui/ui_test_support.hpp"

namespace ovik::ui {
namespace {

using testing::AppHarness;

std::vector<std::string> titles(AppHarness& app) {
    std::vector<std::string> out;
    for (auto id : app.doc().by_class("modal-title")) out.push_back(app.doc().text_content(id));
    return out;
}

TEST(DialogPlacement, HiddenDialogsShowOnceTheirHidersClose) {
    AppState initial;
    SourceJob job = testing::job(1, job_status::RollbackFileFound{});
    job.gap_rows = {{"A001", "HiRes", 2, 6}};
    initial.jobs.push_back(job);
    initial.essence_dialog = EssenceDialogState{.job_id = 1};
    initial.project_dialog = ProjectDialogState{.projects = {"_default"}, .new_name = "typed"};
    initial.rollback_dialog =
        RollbackDialogState{{RollbackFolder{0, "/media/card1", {RollbackPoint{"t", RunOperation::Copy, "a", "b", 1, 1}}}}, {}, 1};
    AppHarness app(std::move(initial));

    EXPECT_EQ(titles(app), std::vector<std::string>{"Ovik rename history found"});
    app.host.click_text("Continue");
    EXPECT_EQ(titles(app), std::vector<std::string>{"Project"});
    // The project dialog kept what was typed in it while it was hidden.
    EXPECT_EQ(app.doc().node(app.doc().by_tag("input").at(0)).value, "typed");

    // A wizard opened meanwhile hides the project dialog; the variables help shows beside it.
    {
        auto state = app.runtime.store().write();
        state->wizard_dialog = WizardDialogState{.name = "A-B", .parts = {{"A", Segment::Project}, {"B", Segment::Camera}}};
        state->variables_help = "{prefix}";
    }
    app.host.flush();
    EXPECT_EQ(titles(app), (std::vector<std::string>{"New naming convention", "Variables help"}));
    app.host.click_text("Cancel");
    {
        auto state = app.runtime.store().write();
        state->wizard_dialog.reset();
    }
    app.host.flush();
    EXPECT_EQ(titles(app), std::vector<std::string>{"Project"});
    app.host.click_text("Close");
    EXPECT_EQ(titles(app), std::vector<std::string>{"Incomplete packages"});
    app.host.click_text("OK");
    EXPECT_TRUE(titles(app).empty());
}

}  // namespace
}  // namespace ovik::ui
