// The dialogs a finished scan opens, on copied MXF fixtures and a real project database: the "/"
// dialog, the incomplete-packages warning and its queue, the wizard for unreadable package names,
// and the project dialog for new media under the default project.

#include <gtest/gtest.h>

#include "actions/controller.hpp"
#include "dialogs/essence_warning_actions.hpp"
#include "events/after_scan_dialogs.hpp"
#include "events/reducer.hpp"
#include "events/scan_summary.hpp"
#include "support/dialog_harness.hpp"

namespace ovik {
namespace {

using testing::FixtureCopy;

const std::vector<FixtureCopy> night_clip = {{"NIGHT-C01-230415.V01.0B000001.mxf", ""},
                                             {"NIGHT-C01-230415.A01.0B000002.mxf", ""},
                                             {"NIGHT-C01-230415.A02.0B000003.mxf", ""}};

class AfterScanDialogs : public testing::DialogTest {
protected:
    std::filesystem::path incomplete_folder(const std::string& name) {
        const auto folder = temp / name;
        testing::copy_incomplete_clip(folder);
        return folder;
    }
    void use_variables_mode() { set_naming_mode(h.controller, NamingMode::Variables); }
};

TEST_F(AfterScanDialogs, NewMediaUnderTheDefaultProjectOpenTheProjectDialogOnce) {
    auto names = memory();
    ASSERT_TRUE(save_project_settings(names, "Show A", default_project_settings()).has_value());

    const JobId id = scan(folder_of("card", night_clip));
    ASSERT_TRUE(h.job(id).scan.has_value());
    ASSERT_TRUE(h.state().project_dialog.has_value());
    EXPECT_EQ(*h.state().project_dialog,
              (ProjectDialogState{.projects = {"Show A"}, .media_differs = false}));
    EXPECT_FALSE(h.state().check_new_media);

    // The flag is used up: the next scan under the default project is added with it again, but a
    // job with the dialog still open waits.
    scan(folder_of("card2", {{"PLAIN.V01.0B000005.mxf", ""}}));
    EXPECT_TRUE(h.state().check_new_media);
    EXPECT_EQ(h.state().project_dialog->projects, std::vector<std::string>{"Show A"});
}

TEST_F(AfterScanDialogs, MediaDifferOnlyFromAStoredDefaultSignatureThatIsNotTheScans) {
    // The scan's own signature: one package, video on V01.
    const std::string own = "NIGHT-C01-230415|A";
    struct Case {
        std::optional<std::string> stored;
        bool differs;
    };
    int run_number = 0;
    for (const Case& c : {Case{std::nullopt, false}, Case{own, false}, Case{own + ",B", true}}) {
        SCOPED_TRACE(c.stored.value_or("(none)"));
        testing::ScratchFolder other;
        testing::MemoryDbScope scope(other.path());
        if (c.stored) {
            auto connection = memory();
            ASSERT_TRUE(set_media_signature(connection, default_project_name, *c.stored).has_value());
        }
        testing::ControllerHarness run;
        add_source_folder(run.controller, {folder_of("card" + std::to_string(run_number++), night_clip)});
        run.run_jobs();
        ASSERT_TRUE(run.state().project_dialog.has_value());
        EXPECT_EQ(media_signature(*run.state().jobs.back().scan), own);
        EXPECT_EQ(run.state().project_dialog->media_differs, c.differs);
    }
}

TEST_F(AfterScanDialogs, AJobAddedUnderANamedProjectOffersNoProjectDialog) {
    edit([](AppState& state) { state.current_project = "Show A"; });
    scan(folder_of("card", night_clip));
    EXPECT_FALSE(h.state().project_dialog.has_value());
    EXPECT_FALSE(h.state().check_new_media);
}

TEST_F(AfterScanDialogs, IncompletePackagesQueueInScanOrderAndBlockTheProjectDialog) {
    // The sample's package name holds "/": a remembered "/" choice keeps that dialog out of the way.
    edit([](AppState& state) { state.settings.slash_remembered = true; });
    const JobId first = scan(incomplete_folder("one"));
    ASSERT_EQ(h.job(first).gap_rows.size(), 1U);
    EXPECT_EQ(h.job(first).gap_rows[0].name, "A001C005_230415_R1AB / A001");
    EXPECT_EQ(h.job(first).gap_rows[0].missing_count, 1U);
    EXPECT_EQ(h.job(first).gap_rows[0].total, 3U);
    ASSERT_EQ(h.state().essence_dialog, (EssenceDialogState{.job_id = first, .jobs = {}}));
    EXPECT_FALSE(h.state().project_dialog.has_value());
    EXPECT_TRUE(h.state().check_new_media);

    const JobId second = scan(incomplete_folder("two"));
    const JobId third = scan(incomplete_folder("three"));
    // A rescan of the job shown, and of one waiting, adds nothing.
    for (JobId again : {first, second}) {
        apply_job_event(h.store, job_event::ScanFinished{again, *h.job(again).scan});
    }
    EXPECT_EQ(h.state().essence_dialog, (EssenceDialogState{.job_id = first, .jobs = {second, third}}));

    // Complete media behind the warning still leave the project dialog waiting.
    scan(folder_of("complete", night_clip));
    EXPECT_FALSE(h.state().project_dialog.has_value());

    dismiss_essence_warning(h.store);
    dismiss_essence_warning(h.store);
    dismiss_essence_warning(h.store);
    EXPECT_FALSE(h.state().essence_dialog.has_value());
    // The next finished scan with every blocking dialog closed offers the project dialog.
    scan(folder_of("later", {{"PLAIN.V01.0B000005.mxf", ""}}));
    EXPECT_TRUE(h.state().project_dialog.has_value());
    EXPECT_FALSE(h.state().check_new_media);
}

TEST_F(AfterScanDialogs, NamesWithSlashOpenTheSlashDialogInThePackageNameModeOnly) {
    const auto reels = folder_of("reels", {{"REEL1.V01.0B000006.mxf", ""}, {"REEL2.V01.0B000007.mxf", ""}});
    const JobId first = scan(reels);
    ASSERT_TRUE(h.state().slash_dialog.has_value());
    EXPECT_EQ(h.state().slash_dialog->job_id, first);
    std::vector<std::string> names = h.state().slash_dialog->remaining;
    names.insert(names.begin(), h.state().slash_dialog->name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Reel 1/Show-A-01", "Reel 2/Show-B-02"}));
    EXPECT_EQ(h.state().slash_dialog->choice, SlashMode::Combine);
    // The project dialog waits behind it.
    EXPECT_FALSE(h.state().project_dialog.has_value());
    EXPECT_TRUE(h.state().check_new_media);

    // A later job's names replace the dialog still open.
    const JobId second = scan(folder_of("day", {{"DAY2_CLIP_B.V01.0B1C2D03.mxf", ""}}));
    ASSERT_TRUE(h.state().slash_dialog.has_value());
    EXPECT_EQ(h.state().slash_dialog->job_id, second);
    EXPECT_EQ(h.state().slash_dialog->name, "DAY2/CLIP_B");
    EXPECT_TRUE(h.state().slash_dialog->remaining.empty());

    // Neither a remembered choice nor the variables mode asks again; with every dialog closed the
    // project dialog follows.
    edit([](AppState& state) {
        state.slash_dialog.reset();
        state.settings.slash_remembered = true;
    });
    apply_job_event(h.store, job_event::ScanFinished{first, *h.job(first).scan});
    EXPECT_FALSE(h.state().slash_dialog.has_value());
    ASSERT_TRUE(h.state().project_dialog.has_value());

    edit([](AppState& state) {
        state.project_dialog.reset();
        state.settings.slash_remembered = false;
        state.settings.mode = NamingMode::Variables;
        state.settings.convention = NameConvention{U'-', {Segment::Project, Segment::Camera, Segment::Take}};
    });
    apply_job_event(h.store, job_event::ScanFinished{first, *h.job(first).scan});
    EXPECT_FALSE(h.state().slash_dialog.has_value());
    EXPECT_FALSE(h.state().wizard_dialog.has_value());  // Show-A-01 reads through the convention
}

TEST_F(AfterScanDialogs, TheVariablesModeAsksTheWizardForNamesNothingReads) {
    use_variables_mode();
    // DNXHD_36_23976 splits into three pieces: too few for the underscore layout. PLAIN has no
    // delimiter and SHOW_A_230415_10h00m00s is read by the underscore layout.
    const JobId id = scan(folder_of("card",
                                    {{"PLAIN.V01.0B000005.mxf", ""},
                                     {"SHOW_A_230415_10h00m00s.V01.0B000004.mxf", ""},
                                     {"NIGHT-C01-230415.V01.0B000001.mxf", ""}},
                                    {{"DNXHD_36_23976.V01.0A1B2C01.mxf", ""}}));
    ASSERT_TRUE(h.state().wizard_dialog.has_value());
    const auto& wizard = *h.state().wizard_dialog;
    EXPECT_EQ(wizard.job_id, id);
    // Scan order is the walker's: both unreadable names are asked, each once, nothing else.
    std::vector<std::string> asked = wizard.remaining;
    asked.insert(asked.begin(), wizard.name);
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"DNXHD_36_23976", "NIGHT-C01-230415"}));
    EXPECT_FALSE(wizard.angles.has_value());
    EXPECT_TRUE(wizard.remember);
    EXPECT_FALSE(wizard.learn_after);
    // An open wizard keeps new media from offering the project dialog.
    EXPECT_FALSE(h.state().project_dialog.has_value());
    EXPECT_TRUE(h.state().check_new_media);
}

TEST_F(AfterScanDialogs, NoWizardWhenEveryNameIsReadableOrInThePackageNameMode) {
    struct Case {
        const char* label;
        NamingMode mode;
        std::optional<NameConvention> convention;
        std::vector<FixtureCopy> own;
        std::vector<FixtureCopy> core;
    };
    const std::vector<Case> cases = {
        {"package_name mode", NamingMode::PackageName, std::nullopt, night_clip, {}},
        {"underscore layout and no delimiter", NamingMode::Variables, std::nullopt,
         {{"PLAIN.V01.0B000005.mxf", ""}, {"SHOW_A_230415_10h00m00s.V01.0B000004.mxf", ""}}, {}},
        {"the project's convention", NamingMode::Variables,
         NameConvention{U'_', {Segment::Project, Segment::Rx, Segment::Take}},
         {}, {{"DNXHD_36_23976.V01.0A1B2C01.mxf", ""}}},
        {"a convention that reads only Ignore parts still counts as unreadable", NamingMode::Variables,
         NameConvention{U'_', {Segment::Ignore, Segment::Ignore, Segment::Ignore}},
         {}, {{"DNXHD_36_23976.V01.0A1B2C01.mxf", ""}}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        edit([&](AppState& state) {
            state.settings.mode = c.mode;
            state.settings.convention = c.convention;
            state.wizard_dialog.reset();
        });
        scan(folder_of("card" + std::to_string(n++), c.own, c.core));
        const bool ignore_only = c.convention && c.convention->segments.front() == Segment::Ignore;
        EXPECT_EQ(h.state().wizard_dialog.has_value(), ignore_only);
    }
}

TEST_F(AfterScanDialogs, AnOpenWizardIsNeverReplaced) {
    use_variables_mode();
    const JobId first = scan(folder_of("one", {}, {{"DNXHD_36_23976.V01.0A1B2C01.mxf", ""}}));
    ASSERT_TRUE(h.state().wizard_dialog.has_value());
    scan(folder_of("two", {{"NIGHT-C01-230415.V01.0B000001.mxf", ""}}));
    EXPECT_EQ(h.state().wizard_dialog->job_id, first);
    EXPECT_EQ(h.state().wizard_dialog->name, "DNXHD_36_23976");
}

TEST_F(AfterScanDialogs, AScanWithGapsAndUnreadableNamesOpensTheWarningAndTheWizard) {
    use_variables_mode();
    // The sample's names "A001C005_230415_R1AB / A001" come out of the variables mode's "/" handling
    // as A001, which has no delimiter; the DNxHD fixture's name does not read.
    const auto folder = incomplete_folder("card");
    testing::copy_fixtures(testing::core_fixtures_folder(), folder, {{"DNXHD_36_23976.V01.0A1B2C01.mxf", ""}});
    const JobId id = scan(folder);
    ASSERT_TRUE(h.state().essence_dialog.has_value());
    EXPECT_EQ(h.state().essence_dialog->job_id, id);
    ASSERT_TRUE(h.state().wizard_dialog.has_value());
    EXPECT_EQ(h.state().wizard_dialog->name, "DNXHD_36_23976");
    EXPECT_TRUE(h.state().wizard_dialog->remaining.empty());
    EXPECT_FALSE(h.state().project_dialog.has_value());
}

TEST_F(AfterScanDialogs, ARemovedJobOpensNothingButTheNewMediaCheck) {
    auto connection = memory();
    ASSERT_TRUE(set_media_signature(connection, default_project_name, "other|A").has_value());
    use_variables_mode();
    add_source_folder(h.controller, {incomplete_folder("card")});
    on_remove_job(h.store, 0);
    h.run_jobs();
    EXPECT_TRUE(h.state().jobs.empty());
    EXPECT_FALSE(h.state().essence_dialog.has_value());
    EXPECT_FALSE(h.state().wizard_dialog.has_value());
    ASSERT_TRUE(h.state().project_dialog.has_value());
    EXPECT_FALSE(h.state().project_dialog->media_differs);
}

TEST_F(AfterScanDialogs, AnUnreadableProjectMemoryOpensTheDialogWithAnEmptyList) {
    // The database path is a folder: nothing can be opened.
    std::filesystem::create_directories(db.file());
    scan(folder_of("card", night_clip));
    ASSERT_TRUE(h.state().project_dialog.has_value());
    EXPECT_TRUE(h.state().project_dialog->projects.empty());
    EXPECT_FALSE(h.state().project_dialog->media_differs);
}

}  // namespace
}  // namespace ovik
