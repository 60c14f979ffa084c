// The maker's library in the real page (WebKitGTK under a private Xvfb): the update window driven
// against a loopback HTTPS feed from "Check Now" to the refused install, the About dialog opened
// from the header, its link handed to the opener while the page stays where it is, and hostile
// release notes shown as text. With OVIK_SCREENSHOT_DIR set, each step is saved as a PNG there.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "about_page/about_page.hpp"
#include "link_opener/link_opener.hpp"
#include "support/controller_harness.hpp"
#include "support/https_test_server.hpp"
#include "support/page_harness.hpp"
#include "support/signalling_update_workers.hpp"
#include "support/signed_package_site.hpp"
#include "ui/app_assets.hpp"
#include "ui/app_runtime.hpp"
#include "ui_test_support.hpp"
#include "update_manager/update_workers.hpp"

namespace ovik::ui {
namespace {

using web_view_gtk::testing::PageHarness;
using web_view_gtk::testing::spin_until;

// The two payloads leave different marks, 1 from the image's error handler and 2 from the script.
// Markup set through innerHTML does not run script elements but does fire the image's handler, so
// the image covers that road. The line breaks matter as well, because the whole string is later
// compared with the paragraph's text.
constexpr const char* hostile_notes = "Fixes:\n<img src=x onerror=\"window.hacked=1\"><script>window.hacked=2</script>\n<b>bold</b>";

// Saves the visible web view as NAME.png in OVIK_SCREENSHOT_DIR, when that is set.
void screenshot(web_view_gtk::GtkHost& host, const std::string& name) {
    const char* dir = std::getenv("OVIK_SCREENSHOT_DIR");
    // An empty value counts as unset, so a normal run returns here without waiting for fonts or
    // making a folder.
    if (dir == nullptr || *dir == '\0') return;
    // What the page was given is painted once its fonts are in and two frames have passed.
    web_view_gtk::testing::run_in_page(host, "return document.fonts.ready.then(() => new Promise(done => "
                                             "requestAnimationFrame(() => requestAnimationFrame(() => done('')))));");
    std::filesystem::create_directories(dir);
    // The snapshot callback is a plain C function pointer, so its lambda can capture nothing. The
    // path and the flag travel to it through the data pointer instead, and Shot has to stay in
    // place until the callback has run.
    struct Shot {
        std::string path;
        bool done = false;
    } shot{(std::filesystem::path(dir) / (name + ".png")).string()};
    // This call returns at once. The picture arrives in the callback, from the main loop that the
    // wait below keeps turning.
    webkit_web_view_get_snapshot(
        host.view(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* s = static_cast<Shot*>(data);
            cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
            // A failed snapshot gives a null surface and no PNG. The surface belongs to the
            // caller, hence the destroy after writing.
            if (surface != nullptr) {
                cairo_surface_write_to_png(surface, s->path.c_str());
                cairo_surface_destroy(surface);
            }
            // Set on failure too, so that a missing picture does not keep the test waiting.
            s->done = true;
        },
        &shot);
    spin_until([&] { return shot.done; });
}

// Drives the whole runtime in a real page. The package site is shared by the suite, while the
// runtime, page, runner and recorded links are new for each test. Tests put their feeds into the
// shared root under different names (road.json, hostile.json), so one does not overwrite
// another's.
class MakerInPage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        site_ = new updater_test::SignedPackageSite("ovik-0.2.0.exe", updater_test::patterned_bytes(300'000, 1, 251));
    }
    static void TearDownTestSuite() {
        delete site_;
        site_ = nullptr;
    }

    // A feed offering 0.2.0 with these notes; the configuration that reads it.
    static sorvel::UpdateConfig serve_feed(const std::string& name, const std::string& notes) {
        // The package address and signature come from the shared site, so they belong together.
        // The first test relies on the "nsis" format: it expects the install to end with
        // "Unsupported update format for the current target".
        const nlohmann::json feed = {
            {"version", "0.2.0"},
            {"notes", notes},
            {"pub_date", "2026-03-01T10:00:00Z"},
            {"platforms",
             {{"windows-x86_64",
               {{"url", site_->server.url("files/ovik-0.2.0.exe")}, {"signature", site_->signature}, {"format", "nsis"}}}}}};
        updater_test::write_in(site_->root, name, feed.dump());
        // The key comes from the site's own signer. 0.1.6 lies below the feed's 0.2.0, and that is
        // what lets a check end on "Update available: 0.2.0".
        return sorvel::UpdateConfig{{site_->server.url("files/" + name)}, site_->signer.public_key_base64(), "0.1.6"};
    }

    static sorvel::UpdaterEnvironment test_environment() {
        sorvel::UpdaterEnvironment environment;
        // The loopback server speaks HTTPS with the tests' own certificates, so the client is
        // given their CA file to verify it against.
        environment.client.test_ca_file = updater_test::test_certificates().ca_file();
        return environment;
    }

    // The order matters: the page's render callback calls into the runtime, so the runtime is
    // built first, and attach needs the page's root, so it comes after both. Settling last lets
    // each test start from a drawn page.
    MakerInPage() {
        AppServices services{runner, picker};
        // The services hold pointers to members of this fixture, which keeps ownership of the
        // workers and the opener.
        services.update_workers = &workers;
        services.link_opener = &opener;
        runtime = std::make_unique<AppRuntime>(std::move(services), app_assets(), AppState{});  // the real look
        page = std::make_unique<PageHarness>([this] { return runtime->render(); });
        runtime->attach(page->host().root());
        page->settle();
    }

    // Clicks the first element matching the selector whose text is `text` (any text when empty).
    void click(const std::string& selector, const std::string& text = "") {
        // Selector and text go in as a JSON array, so quotes in them, as in button[title='...'],
        // need no escaping in the script. A missing element comes back as a word rather than a
        // script error, and the assertion can then name what was looked for.
        const std::string found = page->run(
            "const [sel, text] = JSON.parse(arg);"
            "const el = [...document.querySelectorAll(sel)].find(e => !text || e.textContent.trim() === text);"
            "if (!el) return 'missing'; el.click(); return 'ok';",
            nlohmann::json::array({selector, text}).dump());
        ASSERT_EQ(found, "ok") << selector << " " << text;
        page->run("return '';");  // the click's message has reached C++
        // Has to follow the round trip above, since settling earlier could end before the click
        // had changed anything.
        page->settle();
    }
    // The page answers in text, so callers compare with "0" or "1", not with numbers.
    std::string count(const std::string& selector) {
        return page->run("return String(document.querySelectorAll(arg).length);", selector);
    }
    // textContent joins neighbouring elements without a space, which is why expected texts read
    // like "Check for UpdatesReady to check for updates.". A window that is not drawn gives an
    // empty string.
    std::string window_text() {
        return page->run("const w = document.querySelector('.update-manager-window'); return w ? w.textContent : '';");
    }
    // Ticks, then again each time a worker has sent, until the status is no longer `Busy`. A send is
    // waited for only after a tick, which takes what came before it (but the first tick of a run,
    // which only asks for the automatic check).
    template <class Busy>
    void tick_while_busy() {
        runtime->tick_updates();
        // The status is tested first, so nothing is waited for once the work has ended. If the
        // wait gives up without a message, the loop ends as well and the caller's expectations
        // show the status that was left.
        while (std::holds_alternative<Busy>(runtime->update_manager().status) &&
               spin_until([&] { return workers.take_message(); })) {
            runtime->tick_updates();
        }
        page->settle();
    }

    static updater_test::SignedPackageSite* site_;

    // The order of these members is a rule. The memory scope is built from the folder's path, and
    // the runtime uses the runner, picker, workers and opener, so they stand before it. Members
    // are destroyed in reverse, so the page goes first, while the runtime its callback uses still
    // exists.
    ovik::testing::ScratchFolder folder;
    ovik::testing::MemoryDbScope memory{folder.path()};
    job_runner::QueuedRunner runner;
    web_view::FakeFolderPicker picker;
    // A send wakes the main loop the test spins.
    sorvel_test::SignallingUpdateWorkers workers{test_environment(), [] { g_main_context_wakeup(nullptr); }};
    link_opener::RecordingLinkOpener opener;
    std::unique_ptr<AppRuntime> runtime;
    std::unique_ptr<PageHarness> page;
};
updater_test::SignedPackageSite* MakerInPage::site_ = nullptr;

TEST_F(MakerInPage, TheUpdateWindowFromCheckNowToTheRefusedInstall) {
    runtime->update_manager().config = serve_feed("road.json", "Faster scans.\nSmaller window.");
    runtime->update_manager().window_visible = true;  // as after a first "Check Now"
    page->rerender();
    EXPECT_EQ(window_text(), "Check for UpdatesReady to check for updates.Check NowInstall UpdateClose");
    screenshot(page->host(), "update-idle");

    click(".update-manager-window button", "Check Now");
    // The test has not ticked since the click, so a result the worker may already have sent is
    // still unread and the checking state can be looked at.
    EXPECT_NE(window_text().find("Checking for updates..."), std::string::npos);
    // querySelector takes the first button in the window, which the idle text above shows to be
    // "Check Now".
    EXPECT_EQ(page->run("return String(document.querySelector('.update-manager-window button').disabled);"), "true");
    screenshot(page->host(), "update-checking");

    tick_while_busy<sorvel::status::Checking>();
    EXPECT_NE(window_text().find("Update available: 0.2.0"), std::string::npos) << window_text();
    EXPECT_NE(window_text().find("Faster scans.\nSmaller window."), std::string::npos) << "line breaks kept";
    screenshot(page->host(), "update-available");

    click(".update-manager-window button", "Install Update");
    // "Checking for updates..." does not contain "update...", because of its "s", so this cannot
    // match the text of the earlier step.
    EXPECT_NE(window_text().find("update..."), std::string::npos) << window_text();
    tick_while_busy<sorvel::status::Installing>();
    EXPECT_NE(window_text().find("Update install failed.Unsupported update format for the current target"),
              std::string::npos)
        << window_text();
    screenshot(page->host(), "update-install-failed");

    click(".update-manager-window button", "Close");
    EXPECT_EQ(count(".update-manager-overlay"), "0");
}

TEST_F(MakerInPage, EveryStatusDrawsItsBox) {
    // The statuses a loopback road passes too quickly to look at, set directly.
    const std::vector<std::pair<std::string, sorvel::UpdateStatus>> statuses = {
        {"update-downloading",
         sorvel::status::Installing{sorvel::UpdateProgress{20 * 1024 * 1024, std::chrono::seconds{5}, 10 * 1024 * 1024,
                                                           sorvel::UpdatePhase::Downloading}}},
        {"update-verifying", sorvel::status::Installing{sorvel::UpdateProgress{20, std::chrono::seconds{9}, 20,
                                                                               sorvel::UpdatePhase::Verifying}}},
        {"update-up-to-date", sorvel::status::UpToDate{}},
        {"update-check-failed", sorvel::status::CheckFailed{"Could not resolve host: packages.morva.example"}},
        {"update-installed", sorvel::status::Installed{}},
    };
    runtime->update_manager().window_visible = true;
    for (const auto& [name, status] : statuses) {
        // Written straight into the manager, with no worker or tick involved, so the page has to
        // be rendered again by hand.
        runtime->update_manager().status = status;
        page->rerender();
        EXPECT_EQ(count(".update-manager-window"), "1") << name;
        screenshot(page->host(), name);
    }
    // The loop ended on the installed status, so the downloading one is put back before its bar is
    // measured.
    runtime->update_manager().status = statuses[0].second;
    page->rerender();
    // The label with "MB" sits inside the fill, and the fill inside the track. The status pairs 10
    // MiB with 20 MiB, so the fill should take 100 * 10 / 20 = 50 percent of the track; rounding
    // absorbs fractions of a pixel.
    const std::string half = page->run(
        "const span = [...document.querySelectorAll('.update-manager-window span')].find(s => s.textContent.includes('MB'));"
        "const fill = span.parentElement, track = fill.parentElement;"
        "return String(Math.round(100 * fill.getBoundingClientRect().width / track.getBoundingClientRect().width));");
    EXPECT_EQ(half, "50");

    // An empty bar still shows its whole line on one row, over the track.
    runtime->update_manager().status = statuses[1].second;
    page->rerender();
    // Three answers are joined into one string: the label is as wide as the track, its height in
    // pixels, and its text does not overflow. A label held to the width of the fill would fail the
    // first, and one broken over two rows would exceed the height of 20.
    const std::string line = page->run(
        "const span = [...document.querySelectorAll('.update-manager-window span')]"
        ".find(s => s.textContent === 'Verifying package...');"
        "const r = span.getBoundingClientRect(), t = span.parentElement.parentElement.getBoundingClientRect();"
        "return [Math.round(r.width) === Math.round(t.width), Math.round(r.height), span.scrollWidth <= span.clientWidth].join();");
    EXPECT_EQ(line, "true,20,true");
}

TEST_F(MakerInPage, HostileReleaseNotesShowAsText) {
    runtime->update_manager().config = serve_feed("hostile.json", hostile_notes);
    runtime->update_manager().window_visible = true;
    page->rerender();
    click(".update-manager-window button", "Check Now");
    tick_while_busy<sorvel::status::Checking>();
    // Markup taken as HTML would leave elements here. Their absence would also hold if the notes
    // were not shown at all, so the exact text is compared further down.
    EXPECT_EQ(page->run("return String(document.querySelectorAll('.update-manager-window img, "
                        ".update-manager-window script, .update-manager-window b').length);"),
              "0");
    EXPECT_EQ(page->run("return String(window.hacked);"), "undefined");
    EXPECT_EQ(page->run("return [...document.querySelectorAll('.update-manager-window p')]"
                        ".map(p => p.textContent).find(t => t.startsWith('Fixes:')) || '';"),
              hostile_notes);
    screenshot(page->host(), "update-hostile-notes");
}

TEST_F(MakerInPage, AboutOpensFromTheHeaderAndItsLinkGoesToTheOpenerNotThePage) {
    EXPECT_EQ(count(".about-overlay"), "0");
    click("button[title='About Morva | Ovik']");
    ASSERT_EQ(count(".about-overlay"), "1");
    const std::string width =
        page->run("return String(document.querySelector('.about-dialog').getBoundingClientRect().width);");
    // The width is measured after layout, so it also shows that the stylesheet reached the page.
    EXPECT_EQ(width, "560");
    screenshot(page->host(), "about");

    const std::string site = runtime->resources().maker_site;
    click(".about-dialog a", site.substr(site.find("://") + 3));
    // Comparing the whole list also catches a link that was opened twice.
    EXPECT_EQ(opener.opened, std::vector<std::string>{site});
    EXPECT_EQ(page->host().refused_navigations(), 0U) << "the page did not even try to follow it";
    EXPECT_EQ(page->run("return location.href;"), "about:blank");
    EXPECT_EQ(count(".about-overlay"), "1") << "the dialog stays open";

    click(".about-dialog button", "OK");
    EXPECT_EQ(count(".about-overlay"), "0");

    click("button[title='About Morva | Ovik']");
    // A click on the heading bubbles up through the overlay around it, so this checks that the
    // overlay tells such a click from one on itself.
    click(".about-dialog h3");
    EXPECT_EQ(count(".about-overlay"), "1") << "a click inside the box leaves it open";
    click(".about-overlay");
    EXPECT_EQ(count(".about-overlay"), "0") << "the backdrop closes it";
}

// The program passes no licence text, so the licences dialog is drawn here from the About
// dialog's own properties, over the program's stylesheet.
TEST(LicencesInPage, OpensAboveTheAboutDialogAndClosesAlone) {
    // The dialogs keep no open state of their own here. Each render builds the properties from
    // these two flags, and the callbacks change a flag and ask for another render.
    bool about_open = true;
    bool licenses_open = false;
    // Declared before it is filled because the callbacks inside the render function refer to it.
    // They run on clicks, when the harness has already been assigned.
    std::unique_ptr<PageHarness> page;
    page = std::make_unique<PageHarness>([&] {
        sorvel::AboutPageProps props;
        props.open = {about_open, [&](bool v) { about_open = v, page->host().root().request_render(); }};
        props.licenses_open = {licenses_open, [&](bool v) { licenses_open = v, page->host().root().request_render(); }};
        props.title = "About Sample";
        props.app_name = "Sample";
        props.version = "1.0";
        // One entry for each layout the parser is expected to read: "name | licence", a name with
        // the licence on the next line, "name - licence", and a name alone, which becomes
        // "License: Unknown". The heading line gives no entry, the lines end in CRLF, and the <b>
        // tags must come out as text.
        props.license_text = "Third-party software\r\nOutfit | OFL-1.1\r\nMaterial Icons\r\nApache-2.0\r\n"
                             "libcurl - curl\r\n<b>minisign</b> | ISC\r\nsqlite\r\n";
        std::vector<web_view::Node> nodes;
        nodes.push_back(web_view::element("style").add_text(std::string(app_assets().stylesheet)));
        for (auto& node : sorvel::AboutPageComponent(props, sorvel::default_theme(), "https://www.morva.example")) {
            nodes.push_back(std::move(node));
        }
        return nodes;
    });
    auto run_click = [&](const std::string& selector, const std::string& text) {
        page->run("const [sel, text] = JSON.parse(arg);"
                  "[...document.querySelectorAll(sel)].find(e => !text || e.textContent.trim() === text).click();"
                  "return '';",
                  nlohmann::json::array({selector, text}).dump());
        page->run("return '';");
        page->settle();
    };
    run_click(".about-dialog button", "Third-Party Licenses");
    // Fatal on failure, because the measurements below need the licences dialog to be in the page.
    ASSERT_TRUE(licenses_open);
    EXPECT_EQ(page->run("const r = document.querySelector('.licenses-dialog').getBoundingClientRect();"
                        "return r.width + 'x' + r.height;"),
              "900x500");
    EXPECT_EQ(page->run("return [...document.querySelectorAll('.licenses-dialog p')].map(p => p.textContent).join('|');"),
              "This software uses the following open source packages:|Outfit|License: OFL-1.1|Material Icons|"
              "License: Apache-2.0|libcurl|License: curl|<b>minisign</b>|License: ISC|sqlite|License: Unknown");
    screenshot(page->host(), "licences");

    // With an empty text the first match is taken, so the click lands on the backdrop itself.
    run_click(".licenses-overlay", "");
    EXPECT_FALSE(licenses_open);
    EXPECT_TRUE(about_open) << "the backdrop closes only the licences dialog";
}

}  // namespace
}  // namespace ovik::ui
