// Every dialog in a real page at the window's smallest and its first size: the box stays inside
// the window with its title and buttons in sight and its body scrolling, a mouse reaches the
// buttons, plain buttons read against their background, explanations wrap between words and
// folder paths show as they are.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "dialogs/essence_warning_actions.hpp"
#include "dialogs/variables_help_actions.hpp"
#include "projects/project_dialog_actions.hpp"
#include "support/native_pointer.hpp"
#include "window/dialog_web_page.hpp"

// After gtest: X11's macros (None, Bool) would break its templates.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace ovik::ui {
namespace {

using web_view_gtk::testing::move_pointer_to;
using web_view_gtk::testing::spin_until;

struct Size {
    int width;
    int height;
    std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
};
const Size smallest{1100, 700};  // the window's minimum client area
const Size first{1440, 900};     // the size it opens at

// An essence warning for one job with this many incomplete packages.
void forty_packages(AppState& s, std::size_t count = 40) {
    SourceJob job;
    job.id = 1;
    for (std::size_t i = 0; i < count; ++i) job.gap_rows.push_back({"A" + std::to_string(100 + i) + "C005_230415_R1AB", "HiRes", 1, 2});
    s.jobs.push_back(job);
    show_essence_warning(s, 1);
}

// The wizard's naming screen for a name of fifteen parts.
void fifteen_parts(AppState& s) {
    WizardDialogState d;
    for (int i = 0; i < 15; ++i) {
        const std::string part = "PART" + std::to_string(i);
        d.name += (i == 0 ? "" : "_") + part;
        d.parts.push_back({part, Segment::Ignore});
    }
    d.preview = "PART0_V01.mxf";
    d.remaining = {"OTHER_NAME"};
    s.wizard_dialog = std::move(d);
}

// Three folders with ten runs each, one of them with capitals in its path.
void ten_runs_in_three_folders(AppState& s) {
    RollbackDialogState d;
    for (const char* folder : {"/Volumes/Media/Avid MediaFiles/MXF/1", "/media/card2", "/media/card3"}) {
        RollbackFolder f;
        f.folder = folder;
        for (int run = 0; run < 10; ++run) {
            f.points.push_back(RollbackPoint{"2025-03-0" + std::to_string(run % 9 + 1) + "T14:05:09Z", RunOperation::Move,
                                             "A001C005.V01.mxf", "SHOW_A001_V01.mxf", 12, 12});
        }
        d.folders.push_back(std::move(f));
    }
    d.queued_jobs = {4};
    s.rollback_dialog = std::move(d);
}

class DialogsFit : public testing::DialogWebPage {
protected:
    void resize(Size size) {
        gtk_window_resize(page().window(), size.width, size.height);
        const std::string wanted = std::to_string(size.width) + "x" + std::to_string(size.height);
        ASSERT_TRUE(spin_until([&] { return page().run("return innerWidth + 'x' + innerHeight;") == wanted; }))
            << "the page never became " << wanted;
        page().settle();
    }
    // "top left bottom right" of the element in the page.
    std::vector<double> rect(const std::string& selector, int at = 0) {
        const std::string text = run("const r = document.querySelectorAll(arg)[" + std::to_string(at) +
                                         "].getBoundingClientRect(); return [r.top, r.left, r.bottom, r.right].join(' ');",
                                     selector);
        std::vector<double> out;
        std::size_t from = 0;
        for (int i = 0; i < 4; ++i) {
            const auto space = text.find(' ', from);
            out.push_back(std::stod(text.substr(from, space - from)));
            from = space + 1;
        }
        return out;
    }
    // The element is inside the window and is what a pointer at its centre hits.
    void expect_in_sight(const std::string& selector, int at = 0) {
        SCOPED_TRACE(selector + " #" + std::to_string(at));
        const auto r = rect(selector, at);
        const double width = std::stod(run("return String(innerWidth);"));
        const double height = std::stod(run("return String(innerHeight);"));
        EXPECT_GE(r[0], 0);
        EXPECT_GE(r[1], 0);
        EXPECT_LE(r[2], height);
        EXPECT_LE(r[3], width);
        EXPECT_EQ(run("const e = document.querySelectorAll(arg)[" + std::to_string(at) +
                          "]; const r = e.getBoundingClientRect();"
                          "const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);"
                          "return String(hit !== null && e.contains(hit));",
                      selector),
                  "true");
    }
    void expect_whole_dialog_in_sight() {
        expect_in_sight(".modal");
        expect_in_sight(".modal-title");
        for (std::size_t i = 0; i < count(".modal-actions button"); ++i) expect_in_sight(".modal-actions button", static_cast<int>(i));
    }
    // The position of the element's centre in the view.
    std::pair<int, int> centre_of(const std::string& selector) {
        const auto r = rect(selector);
        return {static_cast<int>(std::lround((r[1] + r[3]) / 2)), static_cast<int>(std::lround((r[0] + r[2]) / 2))};
    }
    Display* x_display() {
        Display* x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
        int event_base = 0, error_base = 0, major = 0, minor = 0;
        return XTestQueryExtension(x, &event_base, &error_base, &major, &minor) ? x : nullptr;
    }
    // Waits until the page has seen the pointer over the element.
    bool hovered(const std::string& selector) {
        return spin_until(
            [&] { return page().run("return String(document.querySelector(arg).matches(':hover'));", selector) == "true"; });
    }
    // A press and release of the pointer's button (1: the left one; 5: the wheel turned down).
    static void press(Display* x, unsigned button) {
        XTestFakeButtonEvent(x, button, True, CurrentTime);
        XTestFakeButtonEvent(x, button, False, CurrentTime);
        XFlush(x);
    }
};

struct DialogCase {
    const char* name;
    std::function<void()> open;
    std::function<std::vector<web_view::Node>(const AppState&, const DialogEmit&)> component;
};

// Each dialog with the most content it shows in practice, at both sizes; with
// OVIK_SCREENSHOT_DIR set, a picture of each.
TEST_F(DialogsFit, EveryDialogStaysInsideTheWindowWithItsTitleAndButtonsInSight) {
    const auto with = [this](auto change) { return [this, change] { edit(change); }; };
    const std::vector<DialogCase> cases = {
        {"essence-40-packages", with([](AppState& s) { forty_packages(s); }), essence_dialog},
        {"wizard-15-parts", with(fifteen_parts), wizard_dialog},
        {"wizard-angles", with([](AppState& s) {
             std::vector<WizardAngle> angles;
             for (int i = 0; i < 26; ++i) angles.push_back({std::string(1, static_cast<char>('A' + i)), {"Show-A-01"}, i == 0});
             s.wizard_dialog = WizardDialogState{.angles = std::move(angles)};
         }),
         wizard_dialog},
        {"rollback-30-points", with(ten_runs_in_three_folders), rollback_dialog},
        {"rollback-outside-folders", with([](AppState& s) {
             // Runs recorded elsewhere that would change three folders outside the first one, one of
             // them allowed and one that cannot be: the note and a row per folder come before the
             // folder's points.
             ten_runs_in_three_folders(s);
             auto& first = s.rollback_dialog->folders[0];
             for (auto& point : first.points) {
                 point.outside = {{"/Volumes/Media/Avid MediaFiles/MXF/Camera cards of the second unit, day 14", std::nullopt, 12},
                                  {"/media/elsewhere", std::nullopt, 3},
                                  {"/media/shared/public", std::nullopt, 5, NotAllowable::ThroughLink}};
             }
             first.allowed = {"/media/elsewhere"};
             // The second folder's records could not be noted as spent: its note says why every
             // folder is asked for.
             auto& second = s.rollback_dialog->folders[1];
             second.without_records = true;
             second.points.back().outside = {{"/media/S", std::nullopt, 3}};
         }),
         rollback_dialog},
        {"rollback-folder-in-use", with(ten_runs_in_three_folders),
         [](const AppState& state, const DialogEmit& emit) { return rollback_dialog_with_folders_in_use(state, emit, {0}); }},
        {"project-30-projects",
         [this] {
             for (int i = 0; i < 30; ++i) store_row("Show " + std::to_string(i), default_project_settings());
             open_project_dialog(h.controller);
             edit([](AppState& s) { s.project_dialog->media_differs = true; });
         },
         project_dialog},
        {"setup", with([](AppState& s) { s.setup_dialog = SetupDialogState{.project = "Night Shift"}; }), setup_dialog},
        {"slash", with([](AppState& s) {
             s.slash_dialog = SlashDialogState{"Reel 1/Show-A-01", {"Reel 2/Show-B-02"}, SlashMode::Combine, " - ",
                                               "Reel 1_V01.mxf", "Show-A-01_V01.mxf", "Reel 1 - Show-A-01_V01.mxf", 0};
         }),
         slash_dialog},
        {"learn-24-channels", with([](AppState& s) {
             LearnCamera camera{"CAMA", "CAMA", {}};
             for (int i = 1; i <= 24; ++i) camera.channels.push_back({"A" + std::string(i < 10 ? "0" : "") + std::to_string(i), ""});
             s.learn_dialog = LearnDialogState{{camera, LearnCamera{"CAMB", "CAMB", {{"A01", ""}}}}, 0, false};
         }),
         learn_dialog},
        {"variables-help",
         [this] {
             edit([](AppState& s) { s.settings.pattern = "{prefix}_"; });
             open_variables_help(h.store);
         },
         variables_help_dialog},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        show(c.component);
        for (const Size size : {smallest, first}) {
            SCOPED_TRACE(size.name());
            resize(size);
            expect_whole_dialog_in_sight();
            screenshot(std::string(c.name) + "-" + size.name());
        }
        edit([](AppState& s) { s = AppState{}; });
    }
}

// The warning that once put its OK below the window: a mouse user can scroll its list with the
// wheel and close it with a click.
TEST_F(DialogsFit, AWarningAboutFortyPackagesClosesWithAMouseClickOnOK) {
    Display* x = x_display();
    if (x == nullptr) GTEST_SKIP() << "no XTest on this display";
    edit([](AppState& s) { forty_packages(s); });
    show(essence_dialog);
    resize(smallest);
    expect_in_sight(".modal-actions .btn.primary");
    EXPECT_EQ(text(".modal-actions .btn.primary"), "OK");

    const auto [body_x, body_y] = centre_of(".modal-body");
    move_pointer_to(x, page().host().widget(), body_x, body_y);
    ASSERT_TRUE(hovered(".modal-body")) << "the pointer never reached the dialog's body";
    EXPECT_EQ(run("return String(document.querySelector('.modal-body').scrollTop);"), "0");
    // A notch the engine takes while it is busy may be lost; a user turns the wheel again, here
    // after each look that finds the body where it was.
    EXPECT_TRUE(spin_until([&] {
        if (page().run("return String(document.querySelector('.modal-body').scrollTop > 0);") == "true") return true;
        press(x, 5);
        return false;
    })) << "the wheel did not scroll the dialog's body";

    const auto [ok_x, ok_y] = centre_of(".modal-actions .btn.primary");
    move_pointer_to(x, page().host().widget(), ok_x, ok_y);
    ASSERT_TRUE(hovered(".modal-actions .btn.primary")) << "the pointer never reached OK";
    press(x, 1);
    EXPECT_TRUE(spin_until([&] { return !h.state().essence_dialog.has_value(); })) << "the click did not reach OK";
    page().settle();
    EXPECT_EQ(count(".modal"), 0u);
}

// WCAG's contrast ratio of each enabled plain button's text against what lies behind it, from the
// colours the engine computes (a transparent background shows its ancestors').
std::string contrast_script() {
    return R"js(
        const channels = (c) => c.match(/[\d.]+/g).map(Number);
        const luminance = ([r, g, b]) => {
            const lin = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
        };
        const behind = (element) => {
            const layers = [];
            for (let e = element; e; e = e.parentElement) {
                const c = channels(getComputedStyle(e).backgroundColor);
                const alpha = c.length > 3 ? c[3] : 1;
                if (alpha > 0) layers.push([c[0], c[1], c[2], alpha]);
                if (alpha >= 1) break;
            }
            let out = [255, 255, 255];
            for (let i = layers.length - 1; i >= 0; --i) {
                const [r, g, b, a] = layers[i];
                out = [r * a + out[0] * (1 - a), g * a + out[1] * (1 - a), b * a + out[2] * (1 - a)];
            }
            return out;
        };
        return [...document.querySelectorAll('.modal button.btn')]
            .filter((b) => !b.disabled && b.className === 'btn')
            .map((b) => {
                const text = luminance(channels(getComputedStyle(b).color));
                const back = luminance(behind(b));
                const ratio = (Math.max(text, back) + 0.05) / (Math.min(text, back) + 0.05);
                return b.textContent + ' ' + ratio.toFixed(2);
            })
            .join('|');
    )js";
}

TEST_F(DialogsFit, PlainButtonsReadAgainstTheirBackground) {
    const std::vector<std::pair<std::function<void(AppState&)>, std::vector<std::string>>> cases = {
        {[](AppState& s) { s.setup_dialog = SetupDialogState{.project = "Night Shift"}; }, {"Skip"}},
        {[](AppState& s) {
             s.learn_dialog = LearnDialogState{{LearnCamera{"CAMA", "CAMA", {{"A01", ""}}}, LearnCamera{"CAMB", "CAMB", {{"A01", ""}}},
                                                LearnCamera{"CAMC", "CAMC", {{"A01", ""}}}},
                                               1, false};
         },
         {"Previous", "Cancel"}},
        {[](AppState& s) { s.variables_help = "{prefix}_"; }, {"Insert", "Cancel"}},
        {fifteen_parts, {"Skip"}},
    };
    const std::vector<testing::Component> components = {setup_dialog, learn_dialog, variables_help_dialog, wizard_dialog};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        edit([](AppState& s) { s = AppState{}; });
        edit(cases[i].first);
        show(components[i]);
        const std::string measured = run(contrast_script());
        SCOPED_TRACE(measured);
        std::vector<std::string> labels;
        std::size_t from = 0;
        while (from < measured.size()) {
            auto bar = measured.find('|', from);
            if (bar == std::string::npos) bar = measured.size();
            const std::string entry = measured.substr(from, bar - from);
            const auto space = entry.rfind(' ');
            const std::string label = entry.substr(0, space);
            if (labels.empty() || labels.back() != label) labels.push_back(label);
            EXPECT_GE(std::stod(entry.substr(space + 1)), 4.5) << entry;
            from = bar + 1;
        }
        for (const auto& wanted : cases[i].second) EXPECT_NE(std::ranges::find(labels, wanted), labels.end()) << wanted;
    }
}

TEST_F(DialogsFit, ExplanationsWrapBetweenWordsAndPathsShowAsTheyAre) {
    edit(ten_runs_in_three_folders);
    edit([](AppState& s) { forty_packages(s, 3); });
    for (const auto& component : std::vector<testing::Component>{rollback_dialog, essence_dialog}) {
        show(component);
        for (const Size size : {smallest, first}) {
            SCOPED_TRACE(size.name());
            resize(size);
            ASSERT_GT(count(".modal-sub"), 0u);
            // The words the engine broke across two lines; only a word longer than a line may break.
            EXPECT_EQ(run(R"js(
                const broken = [];
                for (const sub of document.querySelectorAll('.modal-sub')) {
                    const line = sub.getBoundingClientRect().width;
                    const node = sub.firstChild;
                    for (const m of node.data.matchAll(/\S+/g)) {
                        const range = document.createRange();
                        range.setStart(node, m.index);
                        range.setEnd(node, m.index + m[0].length);
                        const rects = [...range.getClientRects()].filter((r) => r.width > 0);
                        const tops = new Set(rects.map((r) => Math.round(r.top)));
                        if (tops.size > 1 && range.getBoundingClientRect().width < line) broken.push(m[0]);
                    }
                }
                return broken.join('|');
            )js"),
                      "");
        }
        edit([](AppState& s) { s.rollback_dialog.reset(); });
    }
    // The folder's path as it is, capitals and all: innerText is the text as the page renders it.
    edit(ten_runs_in_three_folders);
    show(rollback_dialog);
    EXPECT_EQ(run("return document.querySelector('.rollback-folder-dir').innerText;"), "/Volumes/Media/Avid MediaFiles/MXF/1");
    EXPECT_EQ(run("return document.querySelectorAll('.rollback-folder-dir')[1].innerText;"), "/media/card2");
}

}  // namespace
}  // namespace ovik::ui
