// The update window drawn from the update manager's state into the headless document, and its
// buttons driven by clicks.

#include "update_manager/update_window.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "support/fake_update_workers.hpp"
#include "web_view/headless_host.hpp"

namespace sorvel {
namespace {

using sorvel_test::FakeUpdateWorkers;
using sorvel_test::sample_release;
using web_view::HeadlessHost;

// Keeps what the window is drawn from and what its buttons change. A test first sets the state,
// theme and jobs_running, then calls show(), and from then on works through the host. The host is
// declared last and so destroyed first, while the members its callback refers to still exist.
class UpdateWindow : public ::testing::Test {
protected:
    UpdateManagerState state = make_update_manager_state(UpdateConfig{{"https://feed.example/u.json"}, "key", "0.1.6"});
    Theme theme = default_theme();
    FakeUpdateWorkers workers;
    bool jobs_running = false;
    // Empty until show() runs; doc(), text(), enabled() and set() dereference it and may not be
    // called earlier.
    std::unique_ptr<HeadlessHost> host;

    void SetUp() override { state.window_visible = true; }

    // The callback captures the fixture and reads its members on each render, so a changed status
    // or theme appears with the next one. The button actions request that render themselves; a
    // test that changes the state directly has to render on its own.
    void show() {
        host = std::make_unique<HeadlessHost>([this] {
            const UpdateWindowActions actions{
                .on_check_now = [this] { check_now(state, workers), host->root().request_render(); },
                .on_install_update = [this] { start_install(state, workers, jobs_running), host->root().request_render(); },
                .on_update_close = [this] { on_update_close(state), host->root().request_render(); },
            };
            return UpdateManagerWindow(state, theme, actions);
        });
    }
    const web_view::HeadlessDocument& doc() const { return host->document(); }
    std::string text() const { return doc().text_content(web_view::mount_id); }
    // In HTML a button is disabled by the mere presence of the attribute, whatever its value, so
    // this looks for its absence.
    bool enabled(std::string_view label) const {
        return doc().node(host->by_text(label)).attribute("disabled") == nullptr;
    }
    void set(UpdateStatus status) {
        state.status = std::move(status);
        host->root().render();
    }
};

TEST_F(UpdateWindow, NothingOfItIsInTheDocumentWhileHidden) {
    state.window_visible = false;
    show();
    // Hidden means that no nodes exist at all, not that they are there with a style that conceals
    // them.
    EXPECT_TRUE(doc().all().empty());
    state.window_visible = true;
    host->root().render();
    ASSERT_EQ(doc().by_class("update-manager-overlay").size(), 1U);
    const auto& overlay = doc().node(doc().by_class("update-manager-overlay").at(0));
    // Styles are compared as whole strings, so the order of the declarations and the spaces
    // between them count too.
    EXPECT_EQ(*overlay.attribute("style"),
              "position:fixed;inset:0;background:rgba(0,0,0,0.65);display:flex;align-items:center;"
              "justify-content:center; z-index: 998;");
    const auto& box = doc().node(doc().by_class("update-manager-window").at(0));
    EXPECT_EQ(*box.attribute("style"),
              "background:#1a1a1c;color:#f0f0f2;padding:16px;border-radius:8px;width:420px;max-width:90vw;"
              "max-height:90vh;overflow-y:auto;box-shadow:0 24px 64px rgba(0,0,0,0.7); overflow-y: visible;");
}

TEST_F(UpdateWindow, EachStatusShowsItsTextsAndEnablesItsButtons) {
    struct Case {
        UpdateStatus status;
        std::string shown;
        bool check_now;
        bool install;
    };
    // Check Now is off just while a worker runs, in Checking and Installing. Install Update is on
    // just in Available, the one status that holds a release to install.
    const std::vector<Case> cases = {
        {status::Idle{}, "Ready to check for updates.", true, false},
        {status::Checking{}, "Checking for updates...", false, false},
        {status::Available{sample_release("0.2.0")},
         "Update available: 0.2.0Published: 2026-03-01T10:00:00ZRelease notes:Notes of 0.2.0", true, true},
        {status::UpToDate{}, "You're up to date.", true, false},
        {status::CheckFailed{"Could not resolve host"}, "Update check failed.Could not resolve host", true, false},
        {status::Installing{UpdateProgress{}}, "Preparing update...Preparing download...Waiting for download to begin...",
         false, false},
        {status::Installed{}, "Update installed. Restart the app to finish.", true, false},
        {status::InstallFailed{"signature verification failed"}, "Update install failed.signature verification failed",
         true, false},
    };
    show();
    for (const auto& c : cases) {
        set(c.status);
        SCOPED_TRACE(c.shown);
        // text_content joins the nodes without separators, so the heading, the texts of the status
        // and the three button labels run together. An extra or missing text anywhere in the
        // window breaks the comparison.
        EXPECT_EQ(text(), "Check for Updates" + c.shown + "Check NowInstall UpdateClose");
        EXPECT_EQ(enabled("Check Now"), c.check_now);
        EXPECT_EQ(enabled("Install Update"), c.install);
        EXPECT_TRUE(enabled("Close"));
        const auto& install = doc().node(host->by_text("Install Update"));
        // The look has to agree with the disabled attribute: accent colour and pointer when the
        // button works, grey and not-allowed when it does not.
        EXPECT_EQ(*install.attribute("style"),
                  c.install ? "background:#14b8a6;color:#ffffff;border:none;padding:6px 12px;border-radius:4px;cursor:pointer;"
                            : "background:#444;color:#888;border:none;padding:6px 12px;border-radius:4px;cursor:not-allowed;");
    }
}

TEST_F(UpdateWindow, AReleaseWithoutDateAndNotesShowsOnlyItsVersionLine) {
    UpdateRelease release = sample_release("0.2.0");
    // Both fields are optional. An empty one takes its label along, so neither "Published:" nor
    // "Release notes:" may remain.
    release.date.reset();
    release.notes.reset();
    state.status = status::Available{release};
    show();
    EXPECT_EQ(text(), "Check for UpdatesUpdate available: 0.2.0Check NowInstall UpdateClose");
    EXPECT_EQ(doc().by_tag("hr").size(), 1U) << "only the separator above the buttons";
}

TEST_F(UpdateWindow, FeedTextsShowAsTextNeverAsMarkup) {
    // The fields carry different tags: img in the version, script and b in the notes, i in the
    // date. A tag search that finds something therefore tells which field was taken as markup.
    UpdateRelease release = sample_release("<img src=x onerror=alert(1)>");
    release.notes = "line one\n<script>alert('x')</script>\n<b>bold</b>";
    release.date = "<i>today</i>";
    state.status = status::Available{release};
    show();
    EXPECT_TRUE(doc().by_tag("img").empty());
    EXPECT_TRUE(doc().by_tag("script").empty());
    EXPECT_TRUE(doc().by_tag("b").empty());
    EXPECT_TRUE(doc().by_tag("i").empty());
    // Finds the node by the raw text, tags and line breaks included, which shows that nothing was
    // stripped or escaped twice.
    const auto notes = host->by_text("line one\n<script>alert('x')</script>\n<b>bold</b>");
    EXPECT_NE(doc().node(notes).attribute("style")->find("white-space: pre-wrap;"), std::string::npos)
        << "the notes keep their line breaks";
    EXPECT_EQ(doc().text_content(doc().by_tag("strong").at(0)), "<img src=x onerror=alert(1)>");

    // The error text of a failed check is shown as well, so it gets the same test.
    state.status = status::CheckFailed{"<a href=\"https://evil.example\">retry</a>"};
    host->root().render();
    EXPECT_TRUE(doc().by_tag("a").empty());
}

TEST_F(UpdateWindow, TheProgressViewFollowsTheDownload) {
    state.status = status::Installing{UpdateProgress{20 * 1024 * 1024, std::chrono::seconds{5}, 10 * 1024 * 1024,
                                                     UpdatePhase::Downloading}};
    show();
    // The line of text sits inside the fill and the fill inside the track, so going up the parents
    // from the text reaches both. 10 of 20 MB gives the width of 50%.
    const auto line = host->by_text("10.0 MB / 20.0 MB");
    const auto& fill = doc().node(doc().node(line).parent);
    EXPECT_EQ(*fill.attribute("style"),
              "height: 100%; background: #14b8a6; width: 50%; transition: width 0.3s; display: flex; "
              "align-items: center; justify-content: center;");
    const auto& track = doc().node(fill.parent);
    EXPECT_EQ(*track.attribute("style"),
              "width: 100%; height: 20px; background: #111118; border-radius: 4px; overflow: hidden; margin: 8px 0; "
              "position: relative;");
    EXPECT_NO_THROW(host->by_text("Downloading update..."));
    EXPECT_NO_THROW(host->by_text("Time left: 5s"));

    // Once the body is complete the bar empties for the check.
    state.status = status::Installing{UpdateProgress{20 * 1024 * 1024, std::chrono::seconds{9}, 20 * 1024 * 1024,
                                                     UpdatePhase::Verifying}};
    host->root().render();
    const auto& emptied = doc().node(doc().node(host->by_text("Verifying package...")).parent);
    // All 20 of 20 MB are there, which would be 100% while downloading; in the Verifying phase the
    // width is 0% instead.
    EXPECT_NE(emptied.attribute("style")->find("width: 0%;"), std::string::npos);
}

// The progress view sits several levels below the window, so these two colours arrive only if the
// theme is handed all the way down. They are changed before show(), so the first render must
// already use them.
TEST_F(UpdateWindow, TheThemeReachesTheProgressViewInsideTheBox) {
    theme.bg_inset = "#010203";
    theme.text_on_accent = "#0a0b0c";
    state.status = status::Installing{UpdateProgress{}};
    show();
    const auto line = host->by_text("Preparing download...");
    EXPECT_TRUE(doc().node(line).attribute("style")->starts_with("font-size: 11px; color: #0a0b0c;"));
    // Two steps up from the text: first the fill, then the track, which is painted with bg_inset.
    const auto& track = doc().node(doc().node(doc().node(line).parent).parent);
    EXPECT_NE(track.attribute("style")->find("background: #010203;"), std::string::npos);
}

TEST_F(UpdateWindow, TheButtonsCallTheirActions) {
    state.status = status::UpToDate{};
    // Begins hidden and is shown by a later render, so the buttons are tested as nodes added to a
    // document that already exists, not as part of its first drawing.
    state.window_visible = false;
    show();
    state.window_visible = true;
    host->root().render();

    host->click_text("Check Now");
    EXPECT_TRUE(std::holds_alternative<status::Checking>(state.status));
    ASSERT_EQ(workers.checks.size(), 1U);
    EXPECT_FALSE(enabled("Check Now"));
    // Counting the handlers shows that the click itself is held back; the count of checks alone
    // would not, since check_now ignores a call while Checking anyway.
    EXPECT_EQ(host->click_text("Check Now").handlers_called, 0U) << "a disabled button gets no click";
    EXPECT_EQ(workers.checks.size(), 1U);

    ASSERT_TRUE(workers.checks[0].send(UpdateCheckResult(sample_release("0.2.0"))));
    // Polling changes the state but draws nothing. Without the render after it, Install Update
    // would still be disabled in the document and the next click would have no effect.
    poll_update_channels(state);
    host->root().render();
    host->click_text("Install Update");
    EXPECT_TRUE(std::holds_alternative<status::Installing>(state.status));
    ASSERT_EQ(workers.install_releases.size(), 1U);
    EXPECT_EQ(workers.install_releases[0].version, "0.2.0");

    host->click_text("Close");
    EXPECT_FALSE(state.window_visible);
    // Close asks for a render itself, so the window is gone from the document without a further
    // step here.
    EXPECT_TRUE(doc().all().empty());
    EXPECT_TRUE(std::holds_alternative<status::Installing>(state.status)) << "the install goes on behind it";
}

// The button stays enabled while jobs run; the refusal happens in start_install, which answers
// with a notice. That way the user learns why nothing is installed.
TEST_F(UpdateWindow, InstallWhileJobsRunIsRefusedWithTheNoticeInTheStatusLine) {
    state.status = status::Available{sample_release("0.2.0")};
    jobs_running = true;
    show();
    host->click_text("Install Update");
    EXPECT_TRUE(workers.install_releases.empty());
    EXPECT_TRUE(std::holds_alternative<status::Available>(state.status));
    const auto notice = host->by_text(install_blocked_by_jobs_notice);
    EXPECT_EQ(*doc().node(notice).attribute("style"), "margin: 4px 0; font-size: 13px; color: #eab308;");

    // No render is needed for this: the action reads jobs_running at the moment of the click, not
    // when the button was drawn.
    jobs_running = false;
    host->click_text("Install Update");
    EXPECT_EQ(workers.install_releases.size(), 1U);
    // Asks the document and not the host, because a list that may be empty is wanted here.
    EXPECT_TRUE(doc().by_text(install_blocked_by_jobs_notice).empty()) << "the notice goes when the status moves";
}

TEST_F(UpdateWindow, AClickBesideTheBoxDoesNothing) {
    show();
    // Clicks the overlay node itself, the dimmed area around the box. It has no handler, so a
    // stray click cannot close the window.
    const auto result = host->click(doc().by_class("update-manager-overlay").at(0));
    EXPECT_EQ(result.handlers_called, 0U);
    EXPECT_TRUE(state.window_visible);
}

}  // namespace
}  // namespace sorvel
