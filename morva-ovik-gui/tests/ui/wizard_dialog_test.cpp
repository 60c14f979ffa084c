// The metadata wizard on the headless host over copied fixtures: which screen shows, the angle
// rows, the part buttons cycling through the eight roles, "Remember for this show", and the
// hand-over to the learn dialog.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "actions/controller.hpp"
#include "projects/project_selection.hpp"
#include "text/utf8.hpp"
#include "ui/dialog_page.hpp"
#include "wizard/wizard_actions.hpp"

namespace ovik::ui {
namespace {

using web_view::NodeId;

class WizardPage : public testing::DialogPage {
protected:
    WizardPage() {
        edit([](AppState& s) {
            s.settings.mode = NamingMode::Variables;
            s.settings.pattern = "{camera}_{track}";
            s.settings.in_place = true;
        });
    }
    // Scans the folder and closes what the scan opened; the test opens the wizard itself.
    JobId quiet_scan(const std::filesystem::path& folder) {
        const JobId id = scan(folder);
        edit([](AppState& s) {
            s.wizard_dialog.reset();
            s.project_dialog.reset();
            s.slash_dialog.reset();
        });
        return id;
    }
    std::vector<std::string> role_labels() {
        std::vector<std::string> out;
        for (NodeId id : by_class("option")) out.push_back(text_of(id));
        return out;
    }
    std::optional<NameConvention> stored_convention() {
        auto connection = memory();
        auto row = load_project_settings(connection, "_default").value();
        return row ? row->convention : std::nullopt;
    }
};

TEST_F(WizardPage, OneCameraShowsTheNamingScreenAndEachPartButtonStepsThroughTheEightRoles) {
    quiet_scan(folder_of("card", {{"NIGHT-C01-230415.V01.0B000001.mxf", ""}, {"NIGHT-C01-230415.A01.0B000002.mxf", ""}}));
    open_wizard_dialog(h.store);
    show(wizard_dialog);
    EXPECT_EQ(texts("modal-title"), std::vector<std::string>{"New naming convention"});
    EXPECT_EQ(texts("slash-preview"), (std::vector<std::string>{"NIGHT", "C01", "230415"}));
    EXPECT_EQ(texts("modal-sub").at(1), "NIGHT-C01-230415");
    EXPECT_TRUE(by_class("modal-note").empty());  // the last name: no note

    const std::vector<std::string> cycle = {"Project", "Series", "Date", "Camera", "RX/EP", "Timecode", "Take", "Ignore"};
    const NodeId first = by_class("option").at(0);
    const std::string start = text_of(first);
    const auto at = std::ranges::find(cycle, start) - cycle.begin();
    ASSERT_LT(at, 8) << start;
    for (int i = 1; i <= 8; ++i) {
        host().click(first);
        EXPECT_EQ(text_of(first), cycle[static_cast<std::size_t>((at + i) % 8)]) << "click " << i;
    }
    EXPECT_EQ(emitted.size(), 8u);

    // Roles that read the camera: the preview follows them.
    for (std::size_t part = 0; part < 3; ++part) {
        const Segment wanted = std::array{Segment::Project, Segment::Camera, Segment::Rx}[part];
        while (h.state().wizard_dialog->parts[part].role != wanted) host().click(by_class("option").at(part));
    }
    EXPECT_EQ(role_labels(), (std::vector<std::string>{"Project", "Camera", "RX/EP"}));
    EXPECT_EQ(texts("modal-sub").at(2), "Preview: " + h.state().wizard_dialog->preview);
    EXPECT_TRUE(h.state().wizard_dialog->preview.starts_with("C01_")) << h.state().wizard_dialog->preview;
    host().click_text("OK");
    EXPECT_FALSE(shown());
    EXPECT_EQ(stored_convention(), (NameConvention{U'-', {Segment::Project, Segment::Camera, Segment::Rx}}));
    EXPECT_EQ(ovik::testing::proposed_name(h.state(), "NIGHT-C01-230415.V01.0B000001.mxf").substr(0, 7), "C01_V01");
}

TEST_F(WizardPage, SeveralCamerasShowTheAngleScreenKeyedByCamera) {
    // REEL2 as track V99: a camera past "Z", the character of code 163.
    quiet_scan(folder_of("card", {{"REEL1.V01.0B000006.mxf", ""}, {"REEL2.V01.0B000007.mxf", "REEL2.V99.0B000007.mxf"},
                                  {"NIGHT-C01-230415.V01.0B000001.mxf", ""}}));
    open_wizard_dialog(h.store);
    show(wizard_dialog);
    EXPECT_EQ(texts("modal-title"), std::vector<std::string>{"Project Wizard — files to analyse"});
    EXPECT_EQ(texts("project-option-name"), (std::vector<std::string>{"Camera A", "Camera \u00a3"}));
    EXPECT_EQ(texts("wizard-angle-count"), (std::vector<std::string>{"2 name(s)", "1 name(s)"}));
    for (const auto& row : *h.state().wizard_dialog->angles) EXPECT_TRUE(is_valid_utf8(row.camera));
    EXPECT_EQ(doc().node(by_class("slash-option").at(1)).key, "\u00a3");

    // A click on a box stops there; its change flips the row once. Without a ticked row
    // "Continue" is disabled.
    const NodeId box = doc().by_role("checkbox").at(0);
    EXPECT_EQ(host().click(box).handlers_called, 0u);
    host().check(box, false);
    EXPECT_FALSE((*h.state().wizard_dialog->angles)[0].checked);
    EXPECT_TRUE(disabled(host().by_text("Continue")));
    host().click(by_class("slash-option").at(1));  // the row beside its label
    EXPECT_EQ(cls(by_class("slash-option").at(1)), "slash-option selected");
    EXPECT_FALSE(disabled(host().by_text("Continue")));
    host().click_text("Continue");
    EXPECT_EQ(texts("modal-title"), std::vector<std::string>{"New naming convention"});
    EXPECT_EQ(texts("modal-sub").at(1), "Show-B-02");
}

TEST_F(WizardPage, CancelOnTheAngleScreenAsksAboutEveryName) {
    quiet_scan(folder_of("card", {{"REEL1.V01.0B000006.mxf", ""}, {"REEL2.V01.0B000007.mxf", "REEL2.V02.0B000007.mxf"}}));
    open_wizard_dialog(h.store);
    show(wizard_dialog);
    host().click_text("Cancel");
    EXPECT_EQ(texts("modal-title"), std::vector<std::string>{"New naming convention"});
    EXPECT_EQ(texts("modal-note"),
              std::vector<std::string>{"1 more unreadable package name(s) after this one — OK steps through them, Skip "
                                       "leaves this one as-is."});
    host().click_text("Skip");
    EXPECT_TRUE(by_class("modal-note").empty());
    host().click_text("Skip");
    EXPECT_FALSE(shown());
    EXPECT_FALSE(h.state().settings.convention.has_value());
}

TEST_F(WizardPage, OkOnANameWithoutPartsStepsOnToTheNextName) {
    quiet_scan(folder_of("card", {{"PLAIN.V01.0B000005.mxf", ""}, {"REEL2.V01.0B000007.mxf", "REEL2.V02.0B000007.mxf"}}));
    open_wizard_dialog(h.store);
    show(wizard_dialog);
    host().click(by_class("slash-option").at(1));  // camera B too
    host().click_text("Continue");
    ASSERT_EQ(texts("modal-sub").at(1), "PLAIN");
    EXPECT_TRUE(by_class("option").empty());  // no part buttons
    edit([](AppState& s) { s.wizard_dialog->learn_after = true; });
    host().click_text("OK");
    EXPECT_EQ(texts("modal-sub").at(1), "Show-B-02");
    EXPECT_TRUE(h.state().wizard_dialog->learn_after);
    EXPECT_FALSE(h.state().settings.convention.has_value());
}

// "Remember for this show" unticked: the convention names this session's files, and no later
// save of the project's settings stores it.
TEST_F(WizardPage, AnUnrememberedConventionIsNeverStoredByALaterSave) {
    const NameConvention before{U'_', {Segment::Project, Segment::Camera, Segment::Date}};
    edit([&](AppState& s) { s.settings.convention = before; });
    save_current_project(h.state(), h.controller.effects);
    quiet_scan(folder_of("card", {{"NIGHT-C01-230415.V01.0B000001.mxf", ""}}));
    open_wizard_dialog(h.store);
    show(wizard_dialog);
    const NodeId remember = doc().by_role("checkbox").at(0);
    EXPECT_EQ(doc().node(remember).checked, true);
    host().check(remember, false);
    host().click_text("OK");
    ASSERT_TRUE(h.state().settings.convention.has_value());
    EXPECT_NE(*h.state().settings.convention, before);  // in use for this session

    // Later settings edits save the project: its stored convention stays the one it had.
    set_prefix(h.controller, "TOUR");
    set_use_audio_labels(h.controller, true);
    auto connection = memory();
    const auto row = load_project_settings(connection, "_default").value();
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->prefix, "TOUR");
    EXPECT_EQ(row->convention, before);

    // A later confirmation with the box ticked stores its convention again.
    open_wizard_dialog(h.store);
    flush();
    host().click_text("OK");
    EXPECT_EQ(stored_convention(), h.state().settings.convention);
    // And loading the project's settings ends the session's convention.
    edit([&](AppState& s) { apply_project_settings(s, "_default", h.controller.effects); });
    EXPECT_FALSE(h.state().session_convention.has_value());
}

TEST_F(WizardPage, TheWizardEndsIntoTheLearnDialogWhenTheSetUpAskedForBoth) {
    quiet_scan(folder_of("card", {{"NIGHT-C01-230415.V01.0B000001.mxf", ""},
                                  {"SHOW_CAMA_230415_1010.A01.0B1C2D05.mxf", ""}}));
    edit([](AppState& s) { s.setup_dialog = SetupDialogState{.project = "Tour", .job_id = s.jobs.back().id}; });
    show(setup_dialog);
    host().click(by_class("slash-option").at(1));
    host().click_text("Continue");
    ASSERT_TRUE(h.state().wizard_dialog.has_value());
    EXPECT_TRUE(h.state().wizard_dialog->learn_after);
    show(wizard_dialog);
    for (int names = 0; h.state().wizard_dialog && names < 5; ++names) host().click_text("Skip");
    EXPECT_FALSE(h.state().wizard_dialog.has_value());
    EXPECT_TRUE(h.state().learn_dialog.has_value());
}

}  // namespace
}  // namespace ovik::ui
