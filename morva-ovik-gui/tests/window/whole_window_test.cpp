// The program's own window in real WebKit, with real files: a card folder dropped on the Jobs
// column (GTK's drag data, as a file manager offers it) is scanned, shows its proposed names,
// is processed in place and rolled back, the files on disk following each step. A real drag
// from a GTK drag source (the X pointer driven with XTest) makes a job too. And a field being
// typed in keeps its caret while another job streams progress events.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "support/controller_harness.hpp"
#include "support/gui_fixtures.hpp"
#include "support/folder_drag_source.hpp"
#include "support/native_pointer.hpp"
#include "support/page_harness.hpp"
#include "shown_window.hpp"

// After gtest: X11's macros (None, Bool) would break its templates.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace ovik {
namespace {

using web_view_gtk::testing::FolderDragSource;
using web_view_gtk::testing::move_pointer_to;
using web_view_gtk::testing::press_and_drag_to;
using web_view_gtk::testing::press_and_start_drag;
using web_view_gtk::testing::release_button;
using web_view_gtk::testing::spin_until;

const std::vector<std::string> cama = {"SHOW_CAMA_230415_1010.V01.0B1C2D04.mxf", "SHOW_CAMA_230415_1010.A01.0B1C2D05.mxf",
                                       "SHOW_CAMA_230415_1010.A02.0B1C2D06.mxf"};

class WholeWindow : public testing::ShownWindowTest {
protected:
    template <class Wanted>
    bool job_is(JobId id) {
        const auto* job = find_job(state(), id);
        return job != nullptr && std::holds_alternative<Wanted>(job->status);
    }
};

std::vector<std::string> media_on_disk(const std::filesystem::path& folder) {
    auto names = testing::file_names(folder);
    std::erase(names, "rollback.ovik");
    return names;
}

TEST_F(WholeWindow, DropProcessAndRollBackAFolderOfRealMedia) {
    const auto card = temp / "A001";
    testing::copy_fixtures(testing::gui_fixtures_folder(), card, cama);

    drop_folder(card);
    ASSERT_TRUE(spin_until([&] { return state().jobs.size() == 1 && job_is<job_status::Ready>(0); }));
    settle();
    EXPECT_EQ(texts(".job-card .job-title"), "A001");
    EXPECT_EQ(texts(".job-card .chip"), "Ready");
    const std::string proposed = texts(".new-name");
    EXPECT_EQ(texts(".old-name"), cama[1] + "|" + cama[2] + "|" + cama[0]);  // the group's file order
    for (const auto& name : cama) EXPECT_EQ(proposed.find(name), std::string::npos) << proposed;
    EXPECT_EQ(run("return String(document.querySelector('.action-bar .btn.primary').disabled);"), "false");

    run("document.querySelector('.action-bar .btn.primary').click(); return '';");
    ASSERT_TRUE(spin_until([&] { return job_is<job_status::Done>(0); }));
    settle();
    std::vector<std::string> renamed;
    for (std::size_t start = 0, bar; start <= proposed.size(); start = bar + 1) {
        bar = proposed.find('|', start);
        if (bar == std::string::npos) bar = proposed.size();
        renamed.push_back(proposed.substr(start, bar - start));
    }
    std::ranges::sort(renamed);
    EXPECT_EQ(media_on_disk(card), renamed);
    EXPECT_EQ(texts(".job-card.done .chip"), "Done|Done");  // the Jobs card and the Processed card
    EXPECT_EQ(texts(".job-card.done .summary-line b"), "3|0");
    EXPECT_EQ(texts(".rollback-path"), "Rollback file: " + (card / "rollback.ovik").string());

    run("document.querySelector('.result-actions .btn.danger').click(); return '';");
    ASSERT_TRUE(spin_until([&] { return job_is<job_status::RolledBack>(0); }));
    settle();
    auto originals = cama;
    std::ranges::sort(originals);
    EXPECT_EQ(media_on_disk(card), originals);
    EXPECT_EQ(texts(".job-card.rolledback > .summary-line"),
              "3 succeeded \u00b7 0 failed|Rollback complete: 3 restored, 0 failed");
    EXPECT_EQ(texts(".result-actions"), "");
}

// The help button sits inside the Pattern caption's label: a click on the caption must go to the
// field, as for every other caption, and only the button opens the help.
TEST_F(WholeWindow, APatternCaptionClickFocusesTheFieldAndOnlyTheButtonOpensTheHelp) {
    const auto card = temp / "A001";
    testing::copy_fixtures(testing::gui_fixtures_folder(), card, {cama[0]});
    add_source_folder(window->runtime().controller(), {card});
    ASSERT_TRUE(spin_until([&] { return job_is<job_status::Ready>(0); }));
    set_naming_mode(window->runtime().controller(), NamingMode::Variables);
    settle();
    const std::string caption = "const label = [...document.querySelectorAll('.settings-bar label')]"
                                ".find((l) => l.firstChild.data === 'Pattern');";
    run(caption + "label.click(); return '';");
    settle();
    EXPECT_FALSE(state().variables_help.has_value());
    EXPECT_EQ(run(caption + "return String(document.activeElement === label.querySelector('input[type=text]'));"), "true");

    run("document.querySelector('.settings-bar button[title=\"Variables help\"]').click(); return '';");
    EXPECT_TRUE(spin_until([&] { return state().variables_help.has_value(); }));
}

// A run in which no file came through is a failure, on both cards, with the first file's reason in
// red; a run with some failures shows its counts in red.
TEST_F(WholeWindow, ARunWithFailuresNeverReadsAsClean) {
    const auto card = temp / "A001";
    testing::copy_fixtures(testing::gui_fixtures_folder(), card, {cama[0], cama[1]});
    drop_folder(card);
    ASSERT_TRUE(spin_until([&] { return job_is<job_status::Ready>(0); }));
    // Names longer than a file system takes: every file fails.
    set_naming_mode(window->runtime().controller(), NamingMode::Variables);
    set_pattern(window->runtime().controller(), "{prefix}_{track}");
    set_prefix(window->runtime().controller(), std::string(300, 'X'));
    settle();
    run("document.querySelector('.action-bar .btn.primary').click(); return '';");
    ASSERT_TRUE(spin_until([&] { return job_is<job_status::Failed>(0); }));
    settle();
    EXPECT_EQ(texts(".job-card .chip"), "Failed|Failed");  // the Jobs card and the Processed card
    const std::string reason = texts(".job-card.failed .banner.red");
    EXPECT_TRUE(reason.starts_with((card / cama[0]).string() + ": ") ||
                reason.starts_with((card / cama[1]).string() + ": "))
        << reason;
    EXPECT_NE(reason.find("File name too long"), std::string::npos) << reason;
    EXPECT_EQ(texts(".job-card.failed .summary-line b"), "0|2");
    // The reason, a long path, wraps inside the card.
    EXPECT_EQ(run("const b = document.querySelector('.job-card.failed .banner.red');"
                  "return String(b.scrollWidth <= b.clientWidth);"),
              "true");
    EXPECT_EQ(media_on_disk(card), (std::vector<std::string>{cama[1], cama[0]}));

    // One file came through, one did not: Done, with the counts in the failure colour.
    {
        auto state = window->runtime().store().write();
        auto& job = state->jobs.at(0);
        job.status = job_status::Done{};
        job.report->succeeded.emplace_back(card / cama[0], card / "NEW.mxf");
        job.report->failed.resize(1);
    }
    settle();
    EXPECT_EQ(texts(".job-card.done .summary-line b"), "1|1");
    const std::string red = "rgb(224, 82, 82)";
    EXPECT_EQ(run("return getComputedStyle(document.querySelector('.job-card.done .summary-line')).color;"), red);
    EXPECT_EQ(run("return [...document.querySelectorAll('.job-card.done .summary-line b')]"
                  ".map(b => getComputedStyle(b).color).join('|');"),
              red + "|" + red);
}

class RealDrag : public WholeWindow {
protected:
    void SetUp() override {
        WholeWindow::SetUp();
        x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
        int event_base = 0, error_base = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(x, &event_base, &error_base, &major, &minor)) GTEST_SKIP() << "no XTest on this display";
        testing::copy_fixtures(testing::gui_fixtures_folder(), card, {cama[0]});
    }
    // The centre of the element in the page.
    std::pair<int, int> centre_of(const std::string& selector) {
        const std::string centre = run("const r = document.querySelector(arg).getBoundingClientRect();"
                                       "return Math.round(r.left + r.width / 2) + ',' + Math.round(r.top + r.height / 2);",
                                       selector);
        return {std::stoi(centre.substr(0, centre.find(','))), std::stoi(centre.substr(centre.find(',') + 1))};
    }
    bool highlighted() { return window->runtime().shell().columns.dragging(); }

    Display* x = nullptr;
    const std::filesystem::path card = temp / "A001";
};

TEST_F(RealDrag, ARealDragOntoTheDropZoneMakesAJobAndKeepsTheHighlightOverItsText) {
    FolderDragSource source(card);
    ASSERT_TRUE(source.place_beside(window->window(), 160)) << "the windows never stood side by side";
    // Press on the source and move, in small steps, onto the zone's big text.
    const auto [to_x, to_y] = centre_of(".dropzone .big");
    press_and_drag_to(x, source.widget(), window->host().widget(), to_x, to_y);
    ASSERT_TRUE(spin_until([&] { return !window->host().pending_drop().empty(); }))
        << "the drag never reached the view";
    run("return '';");  // a round trip: the page has handled the drag's motions and told C++
    settle();
    // Over the zone's own text the zone is still highlighted.
    EXPECT_EQ(run("return document.querySelector('.dropzone').className;"), "dropzone dragging");
    release_button(x);

    ASSERT_TRUE(spin_until([&] { return state().jobs.size() == 1 && job_is<job_status::Ready>(0); }))
        << "no job from the drop";
    EXPECT_EQ(state().jobs[0].folders, std::vector<std::filesystem::path>{card});
    settle();
    EXPECT_EQ(run("return document.querySelector('.dropzone').className;"), "dropzone");
    EXPECT_EQ(texts(".job-card .job-title"), "A001");
    EXPECT_EQ(run("return location.href;"), "about:blank");
}

TEST_F(RealDrag, ADropReleasedAfterOneMotionOverTheZoneMakesItsJob) {
    FolderDragSource source(card);
    ASSERT_TRUE(source.place_beside(window->window(), 160)) << "the windows never stood side by side";
    const auto [to_x, to_y] = centre_of(".dropzone .big");
    press_and_start_drag(x, source.widget());
    move_pointer_to(x, window->host().widget(), to_x, to_y);
    // Released as soon as the zone lights up, as a user lets go over it.
    ASSERT_TRUE(spin_until([&] { return highlighted(); })) << "the zone never lit up";
    release_button(x);

    ASSERT_TRUE(spin_until([&] { return state().jobs.size() == 1 && job_is<job_status::Ready>(0); }))
        << "no job from the drop";
    EXPECT_EQ(state().jobs[0].folders, std::vector<std::filesystem::path>{card});
    EXPECT_FALSE(highlighted());
    EXPECT_EQ(run("return location.href;"), "about:blank");
}

TEST_F(RealDrag, TheHighlightGoesOutWhereverTheDragEnds) {
    FolderDragSource source(card);
    ASSERT_TRUE(source.place_beside(window->window(), 160)) << "the windows never stood side by side";
    const auto [zone_x, zone_y] = centre_of(".dropzone .big");
    const auto [away_x, away_y] = centre_of(".columns > .column:nth-child(2)");

    SCOPED_TRACE("released at once, before the view has answered the drag");
    press_and_start_drag(x, source.widget());
    move_pointer_to(x, window->host().widget(), zone_x, zone_y);
    release_button(x);
    ASSERT_TRUE(spin_until([&] { return source.drags_ended() == 1; }));
    EXPECT_TRUE(spin_until([&] { return !highlighted(); }));
    // Whether that drop came in depends on how fast the view answered; the next one must not.
    ASSERT_TRUE(spin_until([&] { return std::ranges::none_of(state().jobs, [](const SourceJob& job) {
        return std::holds_alternative<job_status::Analyzing>(job.status);
    }); }));
    const auto jobs = state().jobs.size();

    SCOPED_TRACE("lit up over the zone, then released over the Analysis column");
    press_and_start_drag(x, source.widget());
    move_pointer_to(x, window->host().widget(), zone_x, zone_y);
    ASSERT_TRUE(spin_until([&] { return highlighted(); })) << "the zone never lit up";
    move_pointer_to(x, window->host().widget(), away_x, away_y);
    // The zone going out is the sign that the page has the pointer over the other column.
    ASSERT_TRUE(spin_until([&] { return !highlighted(); })) << "the drag never left the zone";
    move_pointer_to(x, window->host().widget(), away_x + 5, away_y + 5);
    release_button(x);
    ASSERT_TRUE(spin_until([&] { return source.drags_ended() == 2; }));
    EXPECT_TRUE(spin_until([&] { return !highlighted(); }));
    settle();
    EXPECT_EQ(state().jobs.size(), jobs);
    EXPECT_EQ(run("return document.querySelector('.dropzone').className;"), "dropzone");
    EXPECT_EQ(run("return location.href;"), "about:blank");
}

TEST_F(WholeWindow, ThePatternFieldKeepsItsCaretWhileAnotherJobReportsProgress) {
    const auto card = temp / "A001";
    const auto other = temp / "A002";
    testing::copy_fixtures(testing::gui_fixtures_folder(), card, {cama[0]});
    testing::copy_fixtures(testing::gui_fixtures_folder(), other, {"PLAIN.V01.0B000005.mxf"});
    add_source_folder(window->runtime().controller(), {other});
    add_source_folder(window->runtime().controller(), {card});
    ASSERT_TRUE(spin_until([&] { return job_is<job_status::Ready>(0) && job_is<job_status::Ready>(1); }));
    settle();
    run("const s = document.querySelector('.settings-bar select'); s.value = 'variables';"
        "s.dispatchEvent(new Event('change', {bubbles: true})); return '';");
    ASSERT_TRUE(spin_until([&] { return state().settings.mode == NamingMode::Variables; }));
    settle();

    // The user types a pattern, then puts the caret in its middle.
    const std::string type = "const f = document.querySelector('.settings-bar input[type=text]'); f.focus();"
                             "f.value = arg; f.dispatchEvent(new Event('input', {bubbles: true})); return '';";
    run(type, "{prefix}_{track}");
    ASSERT_TRUE(spin_until([&] { return state().settings.pattern == "{prefix}_{track}"; }));
    settle();
    run("document.querySelector('.settings-bar input[type=text]').setSelectionRange(3, 3); return '';");

    // The first job streams progress events from its own thread, as a scan does.
    const JobSender sender = window->runtime().sender();
    std::thread worker([sender] {
        for (std::uint64_t i = 1; i <= 200; ++i) {
            sender.send(job_event::ScanProgress{0, i, 200});
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    ASSERT_TRUE(spin_until([&] { return state().jobs.at(0).status == JobStatus(job_status::Analyzing{200, 200}); }));
    worker.join();
    settle();

    EXPECT_EQ(texts(".job-card .chip").substr(0, 17), "Analyzing 200/200");
    EXPECT_EQ(run("const f = document.querySelector('.settings-bar input[type=text]');"
                  "return [document.activeElement === f, f.value, f.selectionStart, f.selectionEnd].join('|');"),
              "true|{prefix}_{track}|3|3");
}

}  // namespace
}  // namespace ovik
