// The maker's library in the root component: the About dialog opened from the header with the
// program's properties, its links handed to the link opener, and the update window driven by the
// runtime's tick, placed last in the root.

#include <gtest/gtest.h>

#include "ui/app.hpp"
#include "ui_test_support.hpp"
#include "update_manager/update_config.hpp"

namespace ovik::ui {
namespace {

using testing::job;

// The window with an offer from the update check the test plays.
struct MakerHarness : testing::AppHarness {
    using AppHarness::AppHarness;
    // Answers the newest update check, so one must have been started, which takes two ticks. The
    // answer shows in the window only after a further tick. A failed ASSERT leaves just this
    // helper; the calling test goes on.
    void offer(std::string version) {
        sorvel::UpdateRelease release;
        release.version = version;
        release.notes = "Notes";
        ASSERT_FALSE(workers.checks.empty());
        workers.checks.back().send(sorvel::UpdateCheckResult(release));
    }
};

TEST(MakerSlots, TheHeadersAboutButtonOpensTheDialogWithTheProgramsProperties) {
    MakerHarness app;
    EXPECT_TRUE(app.doc().by_class("about-overlay").empty());
    app.host.click(app.doc().by_attribute("title", "About Morva | Ovik").at(0));
    ASSERT_EQ(app.doc().by_class("about-overlay").size(), 1U);
    const auto dialog = app.doc().by_class("about-dialog").at(0);
    const std::string site = app.runtime.resources().maker_site;
    // The link's text is the site's address without its scheme: the 3 skips the characters "://".
    const std::string domain = site.substr(site.find("://") + 3);
    // The texts of all nodes are joined without separators, so "close" sits directly between two
    // titles. The comparison thus checks the order of the parts as well as their wording.
    EXPECT_EQ(app.doc().text_content(dialog),
              "About Morva | OvikcloseMorva | OvikVersion " + app.runtime.resources().version +
                  "MXF renaming for Avid OP-Atom workflowsMorva | Ovik "
              "renames Avid OP-Atom MXF media into package-based, human-readable names so camera cards, reels and "
              "edited material line up cleanly in the Avid environment.Key Features:Package-name renaming from MXF "
              "metadataResolution & codec recognition (DNxHD/HR, AVC-Intra, ProRes)Per-show project memoryRollback "
              "for every rename run" +
                  domain + "Privacy PolicyEULAOK");
    const auto icon = app.doc().by_tag("img");
    ASSERT_EQ(icon.size(), 2U) << "the header's and the dialog's";
    // Nodes come in document order, the header before the dialog, so index 1 is the dialog's icon.
    EXPECT_EQ(*app.doc().node(icon[1]).attribute("src"), app.runtime.resources().icon_data_url);
    EXPECT_EQ(*app.doc().node(icon[1]).attribute("width"), "64px");
    EXPECT_EQ(*app.doc().node(icon[1]).attribute("style"), "border-radius: 12px;");
    EXPECT_TRUE(app.doc().by_text("Third-Party Licenses").empty()) << "the program passes no licence text";

    app.host.click_text(domain);
    app.host.click_text("Privacy Policy");
    // The opener records addresses in the order of the clicks. Following a link must leave the
    // dialog open, which the next check confirms.
    EXPECT_EQ(app.opener.opened, (std::vector<std::string>{site, site + "/privacy"}));
    EXPECT_TRUE(app.runtime.shell().about_open);

    app.host.click_text("OK");
    EXPECT_FALSE(app.runtime.shell().about_open);
    EXPECT_TRUE(app.doc().by_class("about-overlay").empty());
}

// One version everywhere: the About dialog shows the version text the build was made with, the
// same the update check compares with the feed's.
TEST(MakerSlots, TheAboutDialogShowsTheBuildsVersion) {
    MakerHarness app;
    EXPECT_EQ(app.runtime.resources().version, sorvel::built_in_update_config().current_version);

    // A changed copy of the resources shows that the dialog prints the version it is handed; a
    // page that used the built-in version directly would pass the comparison above but fail here.
    AppResources resources = app.runtime.resources();
    resources.version = "7.8.9-rc.1";
    ShellState shell;
    shell.about_open = true;
    const AppState state;
    const AppView view{.state = state, .shell = shell, .resources = resources,
                       .update_manager = app.runtime.update_manager(), .theme = sorvel::default_theme(),
                       .emit = [](UiAction) {}};
    // The lambda holds the view by reference, so the view and the locals it is built from are
    // declared before the host and outlive it.
    web_view::HeadlessHost host([&] { return about_page(view); });
    EXPECT_EQ(host.document().by_text("Version 7.8.9-rc.1").size(), 1U);
}

TEST(MakerSlots, TheTickFindsAReleaseAndTheWindowOpensLastInTheRoot) {
    MakerHarness app;
    // The sequence matters: the first tick asks for the check, the second starts it, and the tick
    // after the answer opens the window.
    app.tick();
    EXPECT_TRUE(app.workers.checks.empty()) << "the first tick only asks for the check";
    app.tick();
    ASSERT_EQ(app.workers.checks.size(), 1U);
    EXPECT_TRUE(app.doc().by_class("update-manager-overlay").empty()) << "an automatic check opens nothing by itself";
    app.offer("0.2.0");
    app.tick();
    ASSERT_EQ(app.doc().by_class("update-manager-overlay").size(), 1U);

    // About is opened after the update window and still has to stand before it, so the order in
    // the root is fixed and does not follow the order of opening.
    app.host.click(app.doc().by_attribute("title", "About Morva | Ovik").at(0));
    const auto& top = app.doc().node(web_view::mount_id).children;
    // Guards the next line: with fewer than two children the unsigned size() - 2 would wrap around
    // to a huge index.
    ASSERT_GE(top.size(), 2U);
    EXPECT_TRUE(app.doc().node(top[top.size() - 2]).has_class("about-overlay"));
    EXPECT_TRUE(app.doc().node(top.back()).has_class("update-manager-overlay")) << "the update window comes last";
    app.host.click_text("OK");

    app.host.click_text("Close");
    EXPECT_TRUE(app.doc().by_class("update-manager-overlay").empty());
    app.tick();
    // Another tick after the window was closed must not start a second check, so the count stays
    // at 1.
    EXPECT_EQ(app.workers.checks.size(), 1U) << "one automatic check per run";
}

TEST(MakerSlots, InstallWaitsWhileAProcessOrRollbackJobRuns) {
    struct Case {
        AppState state;
        bool refused;
        const char* why;
    };
    AppState processing;
    processing.jobs.push_back(job(1, job_status::Processing{1, 4}, {.scanned = true}));
    AppState rollback;
    // A rollback shows up as a claim on a run folder while the job list stays empty. Looking at
    // the jobs alone would let the install through in this case.
    rollback.run_folders_in_flight.push_back(RunFolderClaim{3, RunFolderClaim::Kind::Rollback, "/media/card3"});
    AppState scanning;
    scanning.jobs.push_back(job(2, job_status::Analyzing{1, 4}));
    const std::vector<Case> cases = {
        {processing, true, "a rename run"},
        {rollback, true, "a rollback"},
        {scanning, false, "a scan changes no file"},
        {AppState{}, false, "no job"},
    };
    for (const auto& c : cases) {
        // Each case gets its own harness, because a run makes only one automatic check and the
        // next case needs a new offer.
        MakerHarness app(c.state);
        app.tick();
        app.tick();
        app.offer("0.2.0");
        app.tick();
        app.host.click_text("Install Update");
        // The two checks go together: a refused install hands no release to the workers and shows
        // the notice once, while an accepted one hands it over and shows no notice.
        EXPECT_EQ(app.workers.install_releases.empty(), c.refused) << c.why;
        EXPECT_EQ(app.doc().by_text(sorvel::install_blocked_by_jobs_notice).size(), c.refused ? 1U : 0U) << c.why;
    }
}

}  // namespace
}  // namespace ovik::ui
