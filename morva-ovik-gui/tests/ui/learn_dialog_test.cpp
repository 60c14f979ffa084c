// The learn dialog on the headless host: the step bar, one camera at a time with its identifier
// and channel labels, the channel order, "Previous", "Next camera" and "Apply".

#include <gtest/gtest.h>

#include "learn/learn_actions.hpp"
#include "learn/learn_rows.hpp"
#include "projects/project_selection.hpp"
#include "ui/dialog_page.hpp"

namespace ovik::ui {
namespace {

using web_view::NodeId;

// The camera on screen counts as done, so the width is (step + 1) / cameras: step 0 of 2 gives 50%
// and the last step gives 100%. The long fractions pin float arithmetic: one third prints as
// 33.333336 and two thirds as 66.66667, digits that a calculation in double would not give.
TEST(LearnProgress, TheBarFillsByCameraInSinglePrecision) {
    struct Case {
        std::size_t step, cameras;
        const char* width;
    };
    const Case cases[] = {
        {0, 1, "width: 100%"},       {0, 2, "width: 50%"},       {1, 2, "width: 100%"},
        {0, 3, "width: 33.333336%"}, {1, 3, "width: 66.66667%"}, {2, 3, "width: 100%"},
        {0, 0, "width: 100%"},  // no camera counts as one
    };
    for (const auto& c : cases) EXPECT_EQ(learn_progress_width(c.step, c.cameras), c.width) << c.step << "/" << c.cameras;
}

class LearnPage : public testing::DialogPage {
protected:
    // Writes the dialog state straight into the app state at step 0, so no scan is needed. The
    // cameras are moved in; a test reads them back through h.state().
    void open_on(std::vector<LearnCamera> cameras) {
        edit([&](AppState& s) { s.learn_dialog = LearnDialogState{std::move(cameras), 0, false}; });
        show(learn_dialog);
    }
    std::vector<std::string> channel_ids() { return texts("learn-channel-id"); }
    // Takes the second child of the row, so the input has to stay right behind the channel's
    // identifier in the page. A missing row or child makes at() throw, which fails the test.
    NodeId label_input(std::size_t row) {
        return doc().node(by_class("learn-channel-row").at(row)).children.at(1);
    }
};

TEST_F(LearnPage, ChannelsStandInTheOrderOfTheirNumbers) {
    WorkingSettings settings;
    // The identifiers go in out of order on purpose. Compared as text they would come out as A02,
    // A100, A99; comparing the numbers puts 99 before 100.
    const auto rows = learn_rows_from_labels({{"C1", {"A100", "A02", "A99"}}}, settings);
    open_on(rows);
    EXPECT_EQ(channel_ids(), (std::vector<std::string>{"A02", "A99", "A100"}));
    // The attribute comes back as a pointer, so a missing placeholder is compared as empty text
    // and fails the check instead of dereferencing null.
    EXPECT_EQ(doc().node(label_input(0)).attribute("placeholder") ? *doc().node(label_input(0)).attribute("placeholder") : "",
              "e.g. MixL");
}

TEST_F(LearnPage, StepsThroughTheCamerasAndTheLastOneApplies) {
    open_on({LearnCamera{"CAMA", "CAMA", {{"A01", ""}, {"A02", "Boom"}}}, LearnCamera{"CAMB", "B-cam", {{"A01", ""}}},
             LearnCamera{"CAMC", "CAMC", {{"A03", ""}}}});
    // Looks the fill up again on each call, so it reads the page as it stands after the latest
    // step.
    const auto bar = [&] { return *doc().node(by_class("modal-learn-progress-fill").at(0)).attribute("style"); };
    EXPECT_EQ(texts("modal-learn-progress-label"), std::vector<std::string>{"Camera 1 of 3"});
    EXPECT_EQ(bar(), "width: 33.333336%");
    EXPECT_EQ(texts("learn-hint"), std::vector<std::string>{"Auto-detected: CAMA"});
    EXPECT_TRUE(disabled(host().by_text("Previous")));
    EXPECT_TRUE(doc().by_text("Apply").empty());

    host().input(label_input(0), "  Mix L ");
    // A channel label is trimmed on its way into the state, unlike the camera identifier further
    // down, which keeps its spaces until "Apply".
    EXPECT_EQ(h.state().learn_dialog->cameras[0].channels[0].label, "Mix L");
    host().click_text("Next camera");
    EXPECT_EQ(texts("modal-learn-progress-label"), std::vector<std::string>{"Camera 2 of 3"});
    EXPECT_EQ(bar(), "width: 66.66667%");
    EXPECT_EQ(doc().node(doc().by_tag("input").at(0)).value, "B-cam");
    EXPECT_FALSE(disabled(host().by_text("Previous")));
    host().input(doc().by_tag("input").at(0), "CAM B ");
    EXPECT_EQ(h.state().learn_dialog->cameras[1].key, "CAM B ");  // the identifier as typed
    host().click_text("Next camera");
    EXPECT_TRUE(doc().by_text("Next camera").empty());
    EXPECT_EQ(bar(), "width: 100%");
    host().click_text("Previous");
    // The hint still says CAMB although the identifier was changed to "CAM B ": it shows the
    // detected name, not the typed one.
    EXPECT_EQ(texts("learn-hint"), std::vector<std::string>{"Auto-detected: CAMB"});
    host().click_text("Next camera");

    host().check(doc().by_role("checkbox").at(0), true);
    host().click_text("Apply");
    EXPECT_FALSE(shown());
    const WorkingSettings& s = h.state().settings;
    EXPECT_TRUE(s.use_audio_labels);
    // Only a camera whose identifier differs from the detected one gets an entry, so CAMA and CAMC
    // are absent. "CAM B " has lost its trailing space by now.
    EXPECT_EQ(s.audio_camera_keys, (std::map<std::string, std::string>{{"CAMB", "CAM B"}}));
    // Blank labels are not stored, and a camera with nothing but blank labels gets no entry, which
    // is why CAMB and CAMC are missing here.
    EXPECT_EQ(s.audio_labels, (std::map<std::string, std::map<std::string, std::string>>{
                                  {"CAMA", {{"A01", "Mix L"}, {"A02", "Boom"}}}}));
    EXPECT_EQ(stored_row("_default")->audio_labels, s.audio_labels);
}

TEST_F(LearnPage, OneCameraAppliesAtOnceAndCancelStoresNothing) {
    // With a single camera the first step is also the last, so "Previous" is disabled and "Apply"
    // is there from the start.
    open_on({LearnCamera{"CAMA", "CAMA", {{"A01", ""}}}});
    EXPECT_EQ(texts("modal-learn-progress-label"), std::vector<std::string>{"Camera 1 of 1"});
    EXPECT_TRUE(disabled(host().by_text("Previous")));
    EXPECT_FALSE(doc().by_text("Apply").empty());
    host().check(doc().by_role("checkbox").at(0), true);
    host().input(label_input(0), "Mix");
    host().click_text("Cancel");
    EXPECT_FALSE(shown());
    // The tick and the label were both entered before "Cancel"; neither may reach the settings,
    // because only "Apply" copies them over.
    EXPECT_FALSE(h.state().settings.use_audio_labels);
    EXPECT_TRUE(h.state().settings.audio_labels.empty());
}

TEST_F(LearnPage, ALabelTypedForACameraNeverLandsOnTheNextOne) {
    // Both cameras have a channel A01 in the first row. A handler that looked up its camera by the
    // current step would therefore find a matching row in CAMB and write "late" there.
    open_on({LearnCamera{"CAMA", "CAMA", {{"A01", ""}}}, LearnCamera{"CAMB", "CAMB", {{"A01", ""}}}});
    const NodeId field = label_input(0);
    const NodeId next = host().by_text("Next camera");
    // "Next camera", then a keystroke of the old field, both before the next render.
    host().root().deliver(next, web_view::UiEvent{web_view::EventType::Click});
    host().root().deliver(field, web_view::UiEvent{web_view::EventType::Input, "late"});
    flush();
    EXPECT_EQ(h.state().learn_dialog->step, 1u);
    EXPECT_EQ(h.state().learn_dialog->cameras[1].channels[0].label, "");
}

}  // namespace
}  // namespace ovik::ui
