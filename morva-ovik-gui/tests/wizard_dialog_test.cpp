// The metadata wizard through the controller on copied MXF fixtures and a real project database:
// the camera-angle step, the naming step with its roles and preview, storing the convention, and
// the hand-over to the learn dialog.

#include <gtest/gtest.h>

#include "actions/controller.hpp"
#include "convention.hpp"
#include "learn/learn_actions.hpp"
#include "projects/project_selection.hpp"
#include "support/dialog_harness.hpp"
#include "wizard/wizard_actions.hpp"
#include "wizard/wizard_steps.hpp"

namespace ovik {
namespace {

using testing::FixtureCopy;

const std::vector<FixtureCopy> night_clip = {{"NIGHT-C01-230415.V01.0B000001.mxf", ""},
                                             {"NIGHT-C01-230415.A01.0B000002.mxf", ""},
                                             {"NIGHT-C01-230415.A02.0B000003.mxf", ""}};

class WizardDialog : public testing::DialogTest {
protected:
    WizardDialog() {
        // Variables mode with a pattern that shows the camera the convention reads.
        edit([](AppState& state) {
            state.settings.mode = NamingMode::Variables;
            state.settings.pattern = "{camera}_{track}";
        });
    }
    const WizardDialogState& wizard() {
        if (!h.state().wizard_dialog) throw std::runtime_error("the wizard is closed");
        return *h.state().wizard_dialog;
    }
    std::vector<Segment> roles() {
        std::vector<Segment> out;
        for (const auto& part : wizard().parts) out.push_back(part.role);
        return out;
    }
    std::optional<NameConvention> stored_convention() {
        auto connection = memory();
        auto row = load_project_settings(connection, current_project_name(h.state())).value();
        return row ? row->convention : std::nullopt;
    }
    // Scans the folder and closes whatever the scan opened, so the test opens the wizard itself.
    JobId quiet_scan(const std::filesystem::path& folder) {
        const JobId id = scan(folder);
        edit([](AppState& state) {
            state.wizard_dialog.reset();
            state.project_dialog.reset();
            state.slash_dialog.reset();
        });
        return id;
    }
};

TEST_F(WizardDialog, TwoCamerasOpenOnTheAngleStep) {
    // PRORES_HQ_2997NDF as track V02 is camera B; the DNxHD file on V01 camera A; PLAIN has no
    // delimiter but still counts as a camera.
    const JobId id = quiet_scan(folder_of("card", {{"PLAIN.V01.0B000005.mxf", ""}},
                                          {{"PRORES_HQ_2997NDF.V01.0A1B2C04.mxf", "PRORES_HQ_2997NDF.V02.0A1B2C04.mxf"},
                                           {"DNXHD_36_23976.V01.0A1B2C01.mxf", ""}}));
    open_wizard_dialog(h.store);
    ASSERT_TRUE(wizard().angles.has_value());
    EXPECT_EQ(*wizard().angles, (std::vector<WizardAngle>{{"A", {"DNXHD_36_23976", "PLAIN"}, true},
                                                           {"B", {"PRORES_HQ_2997NDF"}, false}}));
    EXPECT_EQ(wizard().name, "");
    EXPECT_TRUE(wizard().parts.empty());
    EXPECT_EQ(wizard().job_id, id);
    std::vector<std::string> candidates = wizard().remaining;
    std::sort(candidates.begin(), candidates.end());
    EXPECT_EQ(candidates, (std::vector<std::string>{"DNXHD_36_23976", "PRORES_HQ_2997NDF"}));

    // Continue with nothing ticked stays on the angle step; out-of-range rows change nothing.
    toggle_wizard_angle(h.store, 0);
    toggle_wizard_angle(h.store, 2);
    confirm_wizard_angles(h.store);
    ASSERT_TRUE(wizard().angles.has_value());

    // Camera B alone: only its name is asked.
    toggle_wizard_angle(h.store, 1);
    confirm_wizard_angles(h.store);
    EXPECT_FALSE(wizard().angles.has_value());
    EXPECT_EQ(wizard().name, "PRORES_HQ_2997NDF");
    EXPECT_TRUE(wizard().remaining.empty());

    // Skip on the angle step asks every candidate, and keeps learn_after.
    open_wizard_dialog(h.store);
    edit([](AppState& state) { state.wizard_dialog->learn_after = true; });
    skip_wizard_name(h.store);
    EXPECT_EQ(wizard().remaining.size(), 1U);
    EXPECT_TRUE(wizard().learn_after);
}

TEST_F(WizardDialog, TheSameNameUnderTwoCamerasIsAskedOnce) {
    // One clip in a high-resolution and a proxy folder, the proxy's picture on V02: two groups,
    // cameras A and B, one name.
    const auto hires = folder_of("hires", {{"NIGHT-C01-230415.V01.0B000001.mxf", ""}});
    const auto proxy = folder_of("proxy", {{"NIGHT-C01-230415.V01.0B000001.mxf", "NIGHT-C01-230415.V02.0B000009.mxf"}});
    add_source_folder(h.controller, {hires, proxy});
    h.run_jobs();
    edit([](AppState& state) { state.wizard_dialog.reset(); state.project_dialog.reset(); });
    open_wizard_dialog(h.store);
    ASSERT_TRUE(wizard().angles.has_value());
    ASSERT_EQ(wizard().angles->size(), 2U);
    toggle_wizard_angle(h.store, 1);
    confirm_wizard_angles(h.store);
    EXPECT_EQ(wizard().name, "NIGHT-C01-230415");
    EXPECT_TRUE(wizard().remaining.empty());
}

TEST_F(WizardDialog, OneCameraOrAudioOnlyOpensOnTheNamingStep) {
    for (const auto& files : {night_clip, std::vector<FixtureCopy>{{"SHOW_CAMB_230415_1111.A01.0B1C2D07.mxf", ""}}}) {
        quiet_scan(folder_of("card" + std::to_string(h.state().next_job_id), files));
        open_wizard_dialog(h.store);
        ASSERT_TRUE(h.state().wizard_dialog.has_value());
        EXPECT_FALSE(wizard().angles.has_value());
        EXPECT_FALSE(wizard().name.empty());
    }
}

TEST_F(WizardDialog, NoNameWithADelimiterClosesTheWizard) {
    quiet_scan(folder_of("plain", {{"PLAIN.V01.0B000005.mxf", ""}}));
    edit([](AppState& state) { state.wizard_dialog = WizardDialogState{.name = "left over"}; });
    open_wizard_dialog(h.store);
    EXPECT_FALSE(h.state().wizard_dialog.has_value());

    // Without any scanned job nothing changes.
    edit([](AppState& state) {
        state.jobs.clear();
        state.wizard_dialog = WizardDialogState{.name = "kept"};
    });
    open_wizard_dialog(h.store);
    EXPECT_EQ(wizard().name, "kept");
}

TEST_F(WizardDialog, RolesCyclePreviewFollowsAndOkStoresTheConvention) {
    quiet_scan(folder_of("card", {{"NIGHT-C01-230415.V01.0B000001.mxf", ""}}));
    open_wizard_dialog(h.store);
    EXPECT_EQ(wizard().name, "NIGHT-C01-230415");
    EXPECT_EQ(roles(), (std::vector<Segment>{Segment::Project, Segment::Camera, Segment::Date}));
    EXPECT_EQ(wizard().preview, "C01_V01.mxf");

    cycle_wizard_part_role(h.store, 1);  // Camera -> Rx: the pattern's camera is gone
    EXPECT_EQ(wizard().parts[1].role, Segment::Rx);
    EXPECT_EQ(wizard().preview, "V01.mxf");
    for (int i = 0; i < 7; ++i) cycle_wizard_part_role(h.store, 1);
    EXPECT_EQ(wizard().parts[1].role, Segment::Camera);
    cycle_wizard_part_role(h.store, 3);  // no such part
    EXPECT_EQ(wizard().preview, "C01_V01.mxf");

    set_wizard_remember(h.store, true);
    confirm_wizard_names(h.controller);
    const NameConvention expected{U'-', {Segment::Project, Segment::Camera, Segment::Date}};
    EXPECT_EQ(h.state().settings.convention, expected);
    EXPECT_EQ(stored_convention(), expected);
    EXPECT_FALSE(h.state().wizard_dialog.has_value());
}

TEST_F(WizardDialog, OkWithoutRememberChangesOnlyTheWorkingSettingsAndTheNextStepRemembersAgain) {
    quiet_scan(folder_of("card", {{"NIGHT-C01-230415.V01.0B000001.mxf", ""}, {"REEL1.V01.0B000006.mxf", ""}}));
    edit([](AppState& state) { state.settings.slash_mode = SlashMode::Left; });
    open_wizard_dialog(h.store);
    ASSERT_EQ(wizard().remaining.size(), 1U);  // NIGHT-C01-230415 and, by the variables "/" rule, Show-A-01
    set_wizard_remember(h.store, false);
    const std::string first = wizard().name;
    confirm_wizard_names(h.controller);
    ASSERT_TRUE(h.state().settings.convention.has_value());
    EXPECT_FALSE(stored_convention().has_value());
    EXPECT_TRUE(wizard().remember);
    EXPECT_NE(wizard().name, first);
    // The next name takes its roles from the convention just confirmed: same delimiter, three tokens.
    EXPECT_EQ(roles(), h.state().settings.convention->segments);
}

TEST_F(WizardDialog, ClassifyUsesAConventionOnlyWhenItFits) {
    const std::optional<NameConvention> convention = NameConvention{U'_', {Segment::Project, Segment::Camera, Segment::Ignore}};
    struct Case {
        std::vector<std::string_view> tokens;
        char32_t delimiter;
        std::vector<Segment> roles;
    };
    const std::vector<Case> cases = {
        {{"SHOW", "230415", "X"}, U'_', {Segment::Project, Segment::Camera, Segment::Ignore}},
        {{"SHOW", "230415", "X", "Y"}, U'_', {Segment::Project, Segment::Date, Segment::Camera, Segment::Camera}},
        {{"SHOW", "230415", "X"}, U'-', {Segment::Project, Segment::Date, Segment::Camera}},
    };
    for (const auto& c : cases) {
        std::vector<Segment> roles;
        for (const auto& part : classify_name_parts(c.tokens, convention, c.delimiter)) roles.push_back(part.role);
        EXPECT_EQ(roles, c.roles) << c.tokens.size() << " tokens";
    }
    // Doubled delimiters give empty parts; a name no group bears has no preview.
    const auto step = build_wizard_step(3, ScanOutput{}, WorkingSettings{}, {"A__B", "next"});
    ASSERT_EQ(step.parts.size(), 3U);
    EXPECT_EQ(step.parts[1].text, "");
    EXPECT_EQ(step.preview, "");
    EXPECT_EQ(step.remaining, std::vector<std::string>{"next"});
    EXPECT_EQ(step.job_id, 3U);
}

TEST_F(WizardDialog, TheLastNameEndsTheWizardIntoTheLearnDialogWhenAsked) {
    struct Case {
        const char* label;
        bool learn_after;
        bool ok;  // else Skip
        bool learn_opens;
    };
    for (const Case& c : {Case{"OK with learn_after", true, true, true}, Case{"Skip with learn_after", true, false, true},
                          Case{"OK without", false, true, false}}) {
        SCOPED_TRACE(c.label);
        edit([](AppState& state) {
            state.learn_dialog.reset();
            state.settings.convention = NameConvention{U'-', {Segment::Project, Segment::Camera, Segment::Date}};
        });
        if (h.state().jobs.empty()) quiet_scan(folder_of("card", night_clip));
        open_wizard_dialog(h.store);
        edit([&](AppState& state) { state.wizard_dialog->learn_after = c.learn_after; });
        c.ok ? confirm_wizard_names(h.controller) : skip_wizard_name(h.store);
        EXPECT_FALSE(h.state().wizard_dialog.has_value());
        ASSERT_EQ(h.state().learn_dialog.has_value(), c.learn_opens);
        if (c.learn_opens) {
            ASSERT_EQ(h.state().learn_dialog->cameras.size(), 1U);
            EXPECT_EQ(h.state().learn_dialog->cameras[0].camera, "C01");
        }
    }
}

TEST_F(WizardDialog, AJobRemovedUnderAnOpenWizardClosesItAtTheNextStep) {
    const JobId id = quiet_scan(folder_of("card", {{"NIGHT-C01-230415.V01.0B000001.mxf", ""}, {"REEL2.V01.0B000007.mxf", ""}}));
    open_wizard_dialog(h.store);
    ASSERT_EQ(wizard().remaining.size(), 1U);
    const std::string preview = wizard().preview;
    on_remove_job(h.store, id);
    cycle_wizard_part_role(h.store, 0);
    EXPECT_EQ(wizard().preview, preview);  // no longer updated
    skip_wizard_name(h.store);
    EXPECT_FALSE(h.state().wizard_dialog.has_value());
}

}  // namespace
}  // namespace ovik
