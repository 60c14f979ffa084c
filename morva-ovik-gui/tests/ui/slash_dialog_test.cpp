// The "/" dialog on the headless host over copied fixtures whose package names hold "/": the
// three previews, the option buttons, and what OK, "Apply to All" and "Remember" decide.

#include <gtest/gtest.h>

#include "projects/project_selection.hpp"
#include "ui/dialog_page.hpp"

namespace ovik::ui {
namespace {

using web_view::NodeId;

// Clicks through the slash dialog and checks the result in three places: the rendered texts and
// classes, the names proposed for the two video files, and the settings row stored for the
// project. Each test begins with the fixture scanning one folder whose two packages both need a
// decision, then showing the dialog. Names are decided in turn, so the tests rely on DAY1/CLIP_A
// coming first and DAY2/CLIP_B second.
const std::string a_video = "DAY1_CLIP_A.V01.0B1C2D01.mxf";
const std::string b_video = "DAY2_CLIP_B.V01.0B1C2D03.mxf";

class SlashPage : public testing::DialogPage {
protected:
    SlashPage() {
        edit([](AppState& s) {
            s.settings.in_place = true;
            s.settings.mode = NamingMode::PackageName;
        });
        // Three files give two names to decide: the A01 file shares DAY1/CLIP_A with its video, so
        // the dialog's note counts 1 more name, not 2.
        card = folder_of("card", {{a_video, ""}, {"DAY1_CLIP_A.A01.0B1C2D02.mxf", ""}, {b_video, ""}});
        job = scan(card);
        edit([](AppState& s) { s.project_dialog.reset(); });
        show(slash_dialog);
    }
    NodeId option(const std::string& label) { return host().by_text(label); }
    std::string name_of(const std::string& file) { return ovik::testing::proposed_name(h.state(), file); }

    std::filesystem::path card;
    JobId job = 0;
};

TEST_F(SlashPage, ThePreviewsShowEachHandlingAndStayWhileTheUserPicks) {
    ASSERT_TRUE(shown());
    EXPECT_EQ(texts("modal-title"), std::vector<std::string>{"'/' found in package name"});
    EXPECT_EQ(texts("modal-sub"), std::vector<std::string>{"DAY1/CLIP_A"});
    const auto previews = texts("slash-preview");
    ASSERT_EQ(previews.size(), 3u);
    // The combined preview starts with "DAY1" too, so only the missing "CLIP_A" tells that this is
    // the left part alone.
    EXPECT_TRUE(previews[0].starts_with("DAY1") && previews[0].find("CLIP_A") == std::string::npos) << previews[0];
    EXPECT_TRUE(previews[1].starts_with("CLIP_A")) << previews[1];
    EXPECT_TRUE(previews[2].starts_with("DAY1 - CLIP_A")) << previews[2];
    EXPECT_EQ(texts("modal-note"),
              std::vector<std::string>{"1 more package name(s) with '/' after this one — OK steps through them, Apply "
                                       "to All uses this choice for everything, Remember also saves it as this show's "
                                       "default."});
    // Copied before the first click, so the last check is about the choice the dialog opened with.
    const std::string chosen(choice_text(h.state().slash_dialog->choice));
    // "Take Right" comes twice to show that a click on the selected option keeps it selected and
    // does not toggle it. "Combine" comes last because the state is checked for it after the loop.
    for (const std::string label : {"Take Right", "Take Right", "Take Left", "Combine"}) {
        host().click(option(label));
        EXPECT_EQ(texts("slash-preview"), previews);
        std::vector<std::string> selected;
        for (NodeId row : by_class("slash-option")) selected.push_back(cls(row));
        const std::size_t at = label == "Take Left" ? 0 : label == "Take Right" ? 1 : 2;
        // All three rows are compared, so a row that stays marked from the previous click fails as
        // well as a missing mark.
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(selected[i], i == at ? "slash-option selected" : "slash-option") << label;
        }
    }
    EXPECT_EQ(h.state().slash_dialog->choice, SlashMode::Combine);
    EXPECT_NE(chosen, "");
}

TEST_F(SlashPage, OkDecidesThisNameAndTheNextStartsWithTheSameChoice) {
    host().click(option("Take Right"));
    host().click_text("OK");
    EXPECT_EQ(texts("modal-sub"), std::vector<std::string>{"DAY2/CLIP_B"});
    EXPECT_EQ(cls(by_class("slash-option").at(1)), "slash-option selected");
    EXPECT_TRUE(by_class("modal-note").empty());
    EXPECT_TRUE(name_of(a_video).starts_with("CLIP_A")) << name_of(a_video);
    EXPECT_FALSE(name_of(b_video).starts_with("CLIP_B")) << name_of(b_video);  // not decided yet
    // A different answer from the first name's, which shows that each OK decides its own name.
    host().click(option("Take Left"));
    host().click_text("OK");
    EXPECT_FALSE(shown());
    EXPECT_TRUE(name_of(b_video).starts_with("DAY2")) << name_of(b_video);
    EXPECT_FALSE(h.state().settings.slash_remembered);
}

TEST_F(SlashPage, ApplyToAllDecidesEveryNameOfTheJobOnly) {
    host().click(option("Take Right"));
    host().click_text("Apply to All");
    EXPECT_FALSE(shown());
    EXPECT_TRUE(name_of(a_video).starts_with("CLIP_A"));
    // This name was never shown in the dialog, yet it gets the choice made on the first one.
    EXPECT_TRUE(name_of(b_video).starts_with("CLIP_B"));
    EXPECT_FALSE(h.state().settings.slash_remembered);
    // A second scan of the folder asks again.
    scan(card);
    EXPECT_TRUE(h.state().slash_dialog.has_value());
}

TEST_F(SlashPage, RememberAlsoStoresTheChoiceSoALaterScanDoesNotAsk) {
    host().click(option("Take Right"));
    host().click_text("Remember");
    EXPECT_FALSE(shown());
    EXPECT_TRUE(name_of(b_video).starts_with("CLIP_B"));
    EXPECT_EQ(h.state().settings.slash_mode, SlashMode::Right);
    // The working settings and the stored row are checked separately, because the choice has to
    // reach both.
    EXPECT_TRUE(stored_row("_default")->slash_remembered);
    EXPECT_EQ(stored_row("_default")->slash_mode, SlashMode::Right);
    scan(card);
    EXPECT_FALSE(h.state().slash_dialog.has_value());
}

TEST_F(SlashPage, AnOptionClickAfterTheDialogClosedChangesNothing) {
    // The ids are looked up while the dialog is still drawn; the later events then refer to
    // elements of a dialog that has closed.
    const NodeId right = option("Take Right");
    const NodeId ok = host().by_text("OK");
    const NodeId all = host().by_text("Apply to All");
    // All three reach the program before the next render.
    host().root().deliver(all, web_view::UiEvent{web_view::EventType::Click});
    host().root().deliver(right, web_view::UiEvent{web_view::EventType::Click});
    host().root().deliver(ok, web_view::UiEvent{web_view::EventType::Click});
    flush();
    // One entry for each event: "Apply to All" ran and closed the dialog, and the two that
    // followed found it closed and did nothing.
    EXPECT_EQ(ran, (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(h.state().slash_dialog.has_value());
}

}  // namespace
}  // namespace ovik::ui
