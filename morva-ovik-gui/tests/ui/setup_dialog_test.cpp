// The set-up dialog on the headless host: option rows that one click flips once, and what
// "Continue" opens for each pair of options.

#include <gtest/gtest.h>

#include "projects/project_dialog_actions.hpp"
#include "ui/dialog_page.hpp"

namespace ovik::ui {
namespace {

using web_view::NodeId;

class SetupDialogPage : public testing::DialogPage {
protected:
    SetupDialogPage() {
        clip = scan(folder_of("card", {{"NIGHT-C01-230415.V01.0B000001.mxf", ""}, {"NIGHT-C01-230415.A01.0B000002.mxf", ""}}));
        edit([](AppState& s) { s.project_dialog.reset(); });
        open_project_dialog(h.controller);
        set_new_project_name(h.store, "  Night <Shift>  ");
        create_project(h.controller);
        show(setup_dialog);
    }
    NodeId box(std::size_t i) { return host().document().by_role("checkbox").at(i); }
    NodeId row(std::size_t i) { return by_class("slash-option").at(i); }
    std::pair<bool, bool> options() { return {h.state().setup_dialog->metadata_wizard, h.state().setup_dialog->audio_labels}; }

    JobId clip = 0;
};

TEST_F(SetupDialogPage, ShowsTheNameAsCreatedAndStartsWithTheWizardTicked) {
    EXPECT_EQ(texts("modal-title"), std::vector<std::string>{"Set up Night <Shift>"});
    EXPECT_EQ(texts("project-option-name"), (std::vector<std::string>{"Set up Metadata Wizard", "Set up Audio Labels"}));
    EXPECT_EQ(cls(row(0)), "slash-option selected");
    EXPECT_EQ(cls(row(1)), "slash-option");
    EXPECT_EQ(doc().node(box(0)).checked, true);
    EXPECT_EQ(doc().node(box(1)).checked, false);
}

TEST_F(SetupDialogPage, EachClickFlipsItsOptionOnce) {
    // On the checkbox: the click stops there and the change sets the option from the box.
    const NodeId labels = box(1);
    EXPECT_EQ(host().click(labels).handlers_called, 0u);
    host().check(labels, true);
    EXPECT_EQ(options(), std::make_pair(true, true));
    EXPECT_EQ(emitted.size(), 1u);
    // On the label's text: the click stops at the label, and the browser clicks the box for it.
    EXPECT_EQ(host().click(by_class("setup-option-sub").at(1)).handlers_called, 0u);
    host().check(labels, false);
    EXPECT_EQ(options(), std::make_pair(true, false));
    // On the row beside the label: the row's own toggle.
    host().click(row(0));
    EXPECT_EQ(options(), std::make_pair(false, false));
    EXPECT_EQ(cls(row(0)), "slash-option");
    EXPECT_EQ(doc().node(box(0)).checked, false);
    EXPECT_EQ(emitted.size(), 3u);
}

TEST_F(SetupDialogPage, ContinueOpensWhatIsTicked) {
    struct Case {
        bool wizard, labels;
        bool wizard_open, learn_after, learn_open;
    };
    const Case cases[] = {
        {true, false, true, false, false},
        {true, true, true, true, false},
        {false, true, false, false, true},
        {false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.wizard << c.labels);
        edit([&](AppState& s) {
            s.setup_dialog = SetupDialogState{.project = "Night", .job_id = clip};
            s.wizard_dialog.reset();
            s.learn_dialog.reset();
            s.selected_job.reset();
            s.settings.mode = NamingMode::Variables;
            // The convention that reads the clip's camera, as a wizard run before would have left it.
            s.settings.convention = NameConvention{U'-', {Segment::Project, Segment::Camera, Segment::Date}};
        });
        if (!c.wizard) host().click(row(0));
        if (c.labels) host().click(row(1));
        host().click_text("Continue");
        EXPECT_FALSE(h.state().setup_dialog.has_value());
        EXPECT_EQ(h.state().wizard_dialog.has_value(), c.wizard_open);
        if (h.state().wizard_dialog) {
            EXPECT_EQ(h.state().wizard_dialog->learn_after, c.learn_after);
        }
        EXPECT_EQ(h.state().learn_dialog.has_value(), c.learn_open);
        if (c.learn_open) {
            EXPECT_EQ(h.state().selected_job, clip);
        }
    }
}

TEST_F(SetupDialogPage, SkipOnlyCloses) {
    AppState expected = h.state();
    expected.setup_dialog.reset();
    host().click_text("Skip");
    EXPECT_EQ(h.state(), expected);
    EXPECT_FALSE(shown());
}

}  // namespace
}  // namespace ovik::ui
