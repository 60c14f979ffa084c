// The wizard, the "/" dialog and the learn dialog in a real page: labels typed with spaces, the
// browser's clicks on angle rows and part buttons, a camera letter past "Z", and the whole road of
// a new show through the "/" dialog, the set-up, the wizard and the learn dialog on real files.

#include <gtest/gtest.h>

#include "actions/controller.hpp"
#include "projects/project_dialog_actions.hpp"
#include "window/dialog_web_page.hpp"

namespace ovik::ui {
namespace {

class LearnWeb : public testing::DialogWebPage {};

TEST_F(LearnWeb, LabelsTypedWithSpacesComeOutAsTyped) {
    edit([](AppState& s) {
        s.learn_dialog = LearnDialogState{{LearnCamera{"CAMA", "CAMA", {{"A01", ""}, {"A02", ""}, {"A03", "Iso"}}},
                                           LearnCamera{"CAMB", "CAMB", {{"A01", ""}}}},
                                          0, false};
    });
    show(learn_dialog);
    type(".learn-channel-row:nth-child(1) input", "Mix L");
    type(".learn-channel-row:nth-child(2) input", "Boom 2 ");
    EXPECT_EQ(value(".learn-channel-row input", 0), "Mix L");
    EXPECT_EQ(value(".learn-channel-row input", 1), "Boom 2 ");  // the field keeps what is typed
    EXPECT_EQ(h.state().learn_dialog->cameras[0].channels[0].label, "Mix L");
    EXPECT_EQ(h.state().learn_dialog->cameras[0].channels[1].label, "Boom 2");
    EXPECT_EQ(run("const f = document.querySelectorAll('.learn-channel-row input')[1];"
                  "return [document.activeElement === f, f.selectionStart].join('|');"),
              "true|7");
    EXPECT_EQ(text(".modal-learn-progress-label"), "Camera 1 of 2");
    EXPECT_EQ(run("return document.querySelector('.modal-learn-progress-fill').getAttribute('style');"), "width: 50%");
    screenshot("learn-dialog");
    click(".modal-actions .btn.primary");
    EXPECT_EQ(text(".learn-hint"), "Auto-detected: CAMB");
    EXPECT_EQ(value(".learn-channel-row input"), "");  // the next camera's own field
    EXPECT_EQ(text(".modal-actions .btn.primary"), "Apply");
}

class WizardWeb : public testing::DialogWebPage {};

TEST_F(WizardWeb, AngleRowsFlipOncePerClickAndACameraPastZIsText) {
    edit([](AppState& s) {
        s.wizard_dialog = WizardDialogState{
            .remaining = {"Show-A-01", "Show-B-02"},
            .angles = std::vector<WizardAngle>{{"A", {"Show-A-01"}, true}, {"\u00a3", {"Show-B-02", "Show-B-03"}, false}}};
    });
    show(wizard_dialog);
    screenshot("wizard-angles");
    EXPECT_EQ(text(".project-option-name", 1), "Camera \u00a3");
    EXPECT_EQ(text(".wizard-angle-count", 1), "2 name(s)");
    const auto checked = [&] { return (*h.state().wizard_dialog->angles)[1].checked; };
    const auto box = [&] { return run("return String(document.querySelectorAll('input[type=checkbox]')[1].checked);"); };
    // The box, the label's texts and the row beside the label: each click flips the row once.
    const std::vector<std::string> targets = {"input[type=checkbox]", ".project-option-name", ".wizard-angle-count",
                                              ".wizard-angle-row", ".slash-option"};
    bool expected = false;
    for (const auto& selector : targets) {
        SCOPED_TRACE(selector);
        click(selector, 1);
        expected = !expected;
        EXPECT_EQ(checked(), expected);
        EXPECT_EQ(box(), expected ? "true" : "false");
    }
    EXPECT_TRUE((*h.state().wizard_dialog->angles)[0].checked);
}

TEST_F(WizardWeb, APartButtonClickCyclesItsRoleOnce) {
    edit([](AppState& s) {
        s.wizard_dialog = WizardDialogState{.name = "NIGHT-C01-230415",
                                            .remaining = {"Show-A-01"},
                                            .parts = {{"NIGHT", Segment::Project}, {"C01", Segment::Camera}, {"230415", Segment::Date}},
                                            .preview = "C01_V01.mxf"};
    });
    show(wizard_dialog);
    screenshot("wizard-naming");
    click(".btn.option", 1);
    EXPECT_EQ(h.state().wizard_dialog->parts[1].role, Segment::Rx);
    EXPECT_EQ(text(".btn.option", 1), "RX/EP");
    click(".slash-preview", 1);  // the part's text does nothing
    EXPECT_EQ(h.state().wizard_dialog->parts[1].role, Segment::Rx);
    click(".modal-actions input[type=checkbox]");
    EXPECT_FALSE(h.state().wizard_dialog->remember);
}

class SlashWeb : public testing::DialogWebPage {};

TEST_F(SlashWeb, TheOptionsPickAndThePreviewsStay) {
    edit([](AppState& s) {
        s.slash_dialog = SlashDialogState{"Reel 1/Show-A-01", {"Reel 2/Show-B-02"}, SlashMode::Combine, " - ",
                                          "Reel 1_V01.mxf", "Show-A-01_V01.mxf", "Reel 1 - Show-A-01_V01.mxf", 0};
    });
    show(slash_dialog);
    screenshot("slash-dialog");
    click(".btn.option", 1);
    EXPECT_EQ(h.state().slash_dialog->choice, SlashMode::Right);
    EXPECT_EQ(run("return document.querySelector('.slash-option.selected .slash-preview').textContent;"), "Show-A-01_V01.mxf");
    EXPECT_EQ(text(".slash-preview", 2), "Reel 1 - Show-A-01_V01.mxf");
}

// A new show: a folder of clips from two cameras whose package names hold "/", with sound. Each
// dialog is answered through the page, and the proposed names follow every answer. The Analysis
// column is not drawn here: the names are read from the job's analysis in the state, and the
// header's project button and the column's naming-mode control are called as their actions.
class NewShowRoad : public testing::DialogWebPage {
protected:
    std::string proposed(const std::string& file) { return ovik::testing::proposed_name(h.state(), file); }
    std::vector<std::string> titles() {
        const auto n = count(".modal-title");
        std::vector<std::string> out;
        for (std::size_t i = 0; i < n; ++i) out.push_back(text(".modal-title", static_cast<int>(i)));
        return out;
    }
};

TEST_F(NewShowRoad, SlashSetUpWizardAndLearnAnsweredThroughThePage) {
    const std::string reel1 = "REEL1.V01.0B000006.mxf";
    const std::string reel2 = "REEL2.V02.0B000007.mxf";
    const std::string night_v = "NIGHT-C01-230415.V01.0B000001.mxf";
    const std::string night_a1 = "NIGHT-C01-230415.A01.0B000002.mxf";
    edit([](AppState& s) {
        s.settings.mode = NamingMode::PackageName;
        s.settings.in_place = true;
    });
    show_dialog_slots();
    const auto card = folder_of("card", {{reel1, ""}, {"REEL2.V01.0B000007.mxf", reel2}, {night_v, ""}, {night_a1, ""},
                                         {"NIGHT-C01-230415.A02.0B000003.mxf", ""}});
    add_source_folder(h.controller, {card});
    h.run_jobs();
    page().settle();

    // The "/" dialog: "Take Right" for the first name, OK; the second comes up with it; Remember.
    ASSERT_EQ(titles(), std::vector<std::string>{"'/' found in package name"});
    const std::string combined = proposed(reel1);
    click(".btn.option", 1);
    click(".modal-actions .btn.primary", 0);
    EXPECT_EQ(text(".modal-sub"), "Reel 2/Show-B-02");
    EXPECT_EQ(run("return document.querySelector('.slash-option.selected .btn').textContent;"), "Take Right");
    EXPECT_TRUE(proposed(reel1).starts_with("Show-A-01")) << combined << " -> " << proposed(reel1);
    click(".modal-actions .btn.primary", 2);
    EXPECT_TRUE(titles().empty());
    EXPECT_TRUE(proposed(reel2).starts_with("Show-B-02")) << proposed(reel2);

    // The Analysis column's naming mode: variables, the camera and the track.
    set_naming_mode(h.controller, NamingMode::Variables);
    set_pattern(h.controller, "{camera}_{track}");
    const std::string before_wizard = proposed(night_v);

    // The header's project button, then a new show created in the project dialog.
    open_project_dialog(h.controller);
    page().settle();
    type(".project-new input", "Tour 2026");
    click(".project-new .btn.primary");
    EXPECT_EQ(h.state().current_project, "Tour 2026");
    ASSERT_EQ(titles(), std::vector<std::string>{"Set up Tour 2026"});
    click(".setup-option-sub", 1);  // the audio labels too
    click(".modal-actions .btn.primary");

    // The wizard: two cameras; camera A's names, each split at "-".
    ASSERT_EQ(titles(), std::vector<std::string>{"Project Wizard — files to analyse"});
    EXPECT_EQ(text(".project-option-name", 1), "Camera B");
    click(".modal-actions .btn.primary");
    ASSERT_EQ(titles(), std::vector<std::string>{"New naming convention"});
    const std::vector<std::string> wanted = {"Project", "Camera", "RX/EP"};
    for (int guard = 0; guard < 3 && h.state().wizard_dialog; ++guard) {
        for (std::size_t part = 0; part < 3; ++part) {
            for (int i = 0; i < 8 && text(".btn.option", static_cast<int>(part)) != wanted[part]; ++i) {
                click(".btn.option", static_cast<int>(part));
            }
        }
        click(".modal-actions .btn.primary");
    }
    EXPECT_FALSE(h.state().wizard_dialog.has_value());
    ASSERT_TRUE(h.state().settings.convention.has_value());
    EXPECT_EQ(h.state().settings.convention->segments, (std::vector<Segment>{Segment::Project, Segment::Camera, Segment::Rx}));
    EXPECT_NE(proposed(night_v), before_wizard);
    EXPECT_TRUE(proposed(night_v).starts_with("C01_V01")) << proposed(night_v);
    EXPECT_TRUE(proposed(reel1).starts_with("A_V01")) << proposed(reel1);

    // The learn dialog follows the wizard: the NIGHT clip's camera and its two channels.
    ASSERT_EQ(titles(), std::vector<std::string>{"Learn audio channels"});
    EXPECT_EQ(text(".learn-hint"), "Auto-detected: C01");
    const std::string before_labels = proposed(night_a1);
    type(".learn-channel-row:nth-child(1) input", "Mix L");
    type(".learn-channel-row:nth-child(2) input", "Boom 2");
    click(".learn-toggle input");
    click(".modal-actions .btn.primary");
    EXPECT_TRUE(titles().empty());
    EXPECT_EQ(h.state().settings.audio_labels.at("C01"),
              (std::map<std::string, std::string>{{"A01", "Mix L"}, {"A02", "Boom 2"}}));
    EXPECT_NE(proposed(night_a1), before_labels);
    EXPECT_NE(proposed(night_a1).find("Mix"), std::string::npos) << proposed(night_a1);

    auto connection = memory();
    const auto row = load_project_settings(connection, "Tour 2026").value();
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->convention, h.state().settings.convention);
    EXPECT_TRUE(row->use_audio_labels);
}

}  // namespace
}  // namespace ovik::ui
