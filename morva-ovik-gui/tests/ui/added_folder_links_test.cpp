// What the window shows of a folder refused for lying behind another user's link: a dropped one
// makes a card that failed, with the refusal in the Processed column; a destination picked through
// one leaves the Dest button as it was and puts the refusal in a red banner under the settings,
// until a destination is accepted. The link's name reaches the page as text. Another user's links
// are made by root (lchown), so these tests skip elsewhere.

#include <unistd.h>

#include <gtest/gtest.h>

#include "ui_test_support.hpp"

namespace ovik::ui {
namespace {

namespace fs = std::filesystem;
using testing::AppHarness;

constexpr uid_t nobody = 65534;
const std::string refused_title = "Destination not set \u2014 choose the folder where it really is";

// The neighbour's link at `at` to `target`.
void make_others_link(const fs::path& at, const fs::path& target) {
    fs::create_directory_symlink(target, at);
    ASSERT_EQ(::lchown(at.c_str(), nobody, nobody), 0) << at;
}

std::string refusal(const fs::path& link) {
    return "IO error: " + link.string() +
           " is a link made by nobody (uid 65534) to another folder: Ovik never follows another user's link to a "
           "folder; add the folder where it really is";
}

TEST(AddedFolderLinks, ADroppedFolderBehindAnotherUsersLinkShowsAFailedCardWithTheRefusal) {
    if (::geteuid() != 0) GTEST_SKIP() << "a link of another user's needs root to make";
    AppHarness ui;
    fs::create_directories(ui.temp / "private");
    const fs::path link = ui.temp / "card";
    make_others_link(link, ui.temp / "private");
    ui.drop({link});
    EXPECT_EQ(ui.runner.pending(), 0U);
    const auto job_card = ui.in(ui.column("Jobs"), "job-card").at(0);
    EXPECT_EQ(ui.text(ui.in(job_card, "chip").at(0)), "Failed");
    EXPECT_EQ(ui.text(ui.in(job_card, "job-title").at(0)), "card");
    const auto processed = ui.in(ui.column("Processed"), "job-card").at(0);
    EXPECT_EQ(ui.text(ui.in(processed, "red").at(0)), refusal(link));
}

TEST(AddedFolderLinks, ADestinationBehindAnotherUsersLinkIsARedBannerUntilOneIsAccepted) {
    if (::geteuid() != 0) GTEST_SKIP() << "a link of another user's needs root to make";
    AppState initial = testing::state_of({testing::job(0, job_status::Analyzing{0, 0})});
    initial.selected_job = 0;
    initial.settings.in_place = false;
    AppHarness ui(std::move(initial));
    fs::create_directories(ui.temp / "private");
    fs::create_directories(ui.temp / "out");
    // Markup in the link's name stays text.
    const fs::path link = ui.temp / "dest<img src=x>";
    make_others_link(link, ui.temp / "private");
    const auto analysis = [&] { return ui.column("Analysis"); };

    const auto images = ui.doc().by_tag("img").size();
    ui.picker.answer_next({link});
    ui.click(ui.doc().by_text("Choose destination\u2026").at(0));
    const auto red = ui.in(analysis(), "red");
    ASSERT_EQ(red.size(), 1U);
    EXPECT_EQ(ui.text(ui.in(red[0], "banner-title").at(0)), refused_title);
    EXPECT_EQ(ui.text(red[0]), refused_title + refusal(link));
    EXPECT_EQ(ui.doc().by_tag("img").size(), images);
    EXPECT_EQ(ui.doc().by_text("Choose destination\u2026").size(), 1U) << "no destination set";

    // Renaming in place uses no destination: the banner waits until the destination is in use again.
    set_in_place(ui.runtime.controller(), true);
    ui.settle();
    EXPECT_TRUE(ui.in(analysis(), "red").empty());
    set_in_place(ui.runtime.controller(), false);
    ui.settle();
    EXPECT_EQ(ui.in(analysis(), "red").size(), 1U);

    ui.picker.answer_next({ui.temp / "out"});
    ui.click(ui.doc().by_text("Choose destination\u2026").at(0));
    EXPECT_TRUE(ui.in(analysis(), "red").empty());
    EXPECT_EQ(ui.doc().by_text("Dest: " + (ui.temp / "out").string()).size(), 1U);

    // A refusal after that leaves the destination the button shows.
    ui.picker.answer_next({link});
    ui.click(ui.doc().by_text("Dest: " + (ui.temp / "out").string()).at(0));
    EXPECT_EQ(ui.in(analysis(), "red").size(), 1U);
    EXPECT_EQ(ui.doc().by_text("Dest: " + (ui.temp / "out").string()).size(), 1U);
}

}  // namespace
}  // namespace ovik::ui
