// A job of 10,000 files in the program's window, in real WebKit: the Analysis column draws only the
// cards and rows near the view (windowed lists), so these tests check what that must never change.
// Scrolled anywhere, the drawn cards and rows sit exactly where the whole list would put them, at
// both window sizes; the part on screen is always drawn; a setting typed while scrolled keeps the
// scroll position and the caret and redraws the names in view; and keys typed fast with the
// window busy are all kept.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "shown_window.hpp"
#include "support/clip_files.hpp"
#include "support/controller_harness.hpp"
#include "support/native_pointer.hpp"
#include "support/page_harness.hpp"

// After gtest: X11's macros (None, Bool) would break its templates.
#include <X11/extensions/XTest.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

namespace ovik {
namespace {

using web_view_gtk::testing::spin_until;

// Clip number `clip` of four files; every third clip references a fifth essence that no file
// carries, so its card shows the incomplete-package line.
void add_clip(ScanOutput& scan, const std::filesystem::path& folder, std::size_t clip) {
    std::vector<std::string> ids;
    for (int track = 0; track < (clip % 3 == 0 ? 5 : 4); ++track) ids.push_back(fmt::format("urn:umid:{}.{}", clip, track));
    for (unsigned track = 0; track < 4; ++track) {
        MxfFile file = bench::clip_track_file(folder, clip, track);
        file.metadata.referenced_package_ids = ids;
        file.metadata.essence_package_id = ids[track];
        scan.files.push_back(std::move(file));
    }
}

class LargeJobWindow : public testing::ShownWindowTest {
protected:
    // Selects a ready job of these files, in the variables mode.
    void show_job(ScanOutput scan) {
        {
            auto state = window->runtime().store().write();
            SourceJob job;
            job.id = 0;
            job.folders = {temp.path()};
            job.status = job_status::Ready{};
            job.scan = std::move(scan);
            state->jobs.push_back(std::move(job));
            state->selected_job = 0;
            state->next_job_id = 1;
            state->settings.mode = NamingMode::Variables;
            state->settings.prefix = "SHOW";
        }
        settle();
    }

    // Until the page has applied every render and, two frames later, reported nothing that asks
    // for another.
    void settle() override {
        for (;;) {
            ASSERT_TRUE(spin_until([&] { return window->host().settled(); })) << "the page did not settle";
            const auto renders = window->host().root().costs().renders;
            run("return new Promise(done => requestAnimationFrame(() => requestAnimationFrame(() => done(''))));");
            if (window->host().settled() && window->host().root().costs().renders == renders) return;
        }
    }

    double number(const std::string& body, const std::string& arg = "") { return std::stod(run(body, arg)); }

    void resize(int width, int height) {
        gtk_window_resize(window->window(), width, height);
        ASSERT_TRUE(spin_until([&] {
            GtkAllocation a{};
            gtk_widget_get_allocation(window->host().widget(), &a);
            return a.width == width && a.height == height;
        }));
        settle();
    }

    // Scrolls the Analysis column's body to `top` and waits for what that draws.
    void scroll_to(double top) {
        run("document.querySelectorAll('.column-body')[1].scrollTop = Number(arg); return '';", fmt::format("{}", top));
        settle();
    }

    const AppState& state() { return window->runtime().store().read(); }
};

// For every drawn card, how far its top lies from where the whole list puts it: card i's top is
// the sum of the heights and gaps of the cards before it, each card as high as the drawn cards of
// its shape (every third with the incomplete-package line). The card's number is in its package
// name (clip_package). Also checks that the list is exactly as high as the whole list would be.
constexpr const char* card_offsets = R"(
  const list = document.querySelector('.package-list');
  const cards = [...list.querySelectorAll('.group-card')];
  const number = (card) => {
    const m = card.querySelector('.package-name').textContent.match(/^A(\d+)C(\d+)_/);
    return (Number(m[1]) - 1) * 1000 + Number(m[2]);
  };
  const height = { true: 0, false: 0 };
  for (const card of cards) height[number(card) % 3 === 0] = card.getBoundingClientRect().height;
  const gap = 10;
  const top = (i) => {
    const incomplete = Math.floor(i / 3) + (i % 3 === 0 ? 0 : 1);  // cards 0, 3, 6, ... before i
    return incomplete * height[true] + (i - incomplete) * height[false] + i * gap;
  };
  const origin = list.getBoundingClientRect().top;
  let worst = 0;
  for (const card of cards) worst = Math.max(worst, Math.abs(card.getBoundingClientRect().top - origin - top(number(card))));
  const count = Number(arg);
  const whole = top(count - 1) + height[(count - 1) % 3 === 0];
  return JSON.stringify({ cards: cards.length, first: number(cards[0]), worst,
                          list: Math.abs(list.getBoundingClientRect().height - whole) });
)";

// Whether the part of the package list on screen is drawn at its top, middle and bottom: what is
// there is a card or the gap between two, never a spacer.
constexpr const char* view_is_drawn = R"(
  const body = document.querySelectorAll('.column-body')[1];
  const box = body.getBoundingClientRect();
  const x = box.left + box.width / 2;
  const list = document.querySelector('.package-list').getBoundingClientRect();
  const top = Math.max(box.top, list.top) + 2, bottom = Math.min(box.bottom, list.bottom) - 3;
  return String([top, (top + bottom) / 2, bottom].every(y => {
    const at = document.elementFromPoint(x, y);
    return at.closest('.package-list') !== null && at.closest('[aria-hidden]') === null;
  }));
)";

TEST_F(LargeJobWindow, ScrolledAnywhereTheDrawnCardsSitWhereTheWholeListPutsThem) {
    ScanOutput scan;
    for (std::size_t clip = 0; clip < 2500; ++clip) add_clip(scan, temp.path(), clip);
    show_job(std::move(scan));
    for (const auto& [width, height] : {std::pair{1440, 900}, std::pair{1100, 700}}) {
        SCOPED_TRACE(fmt::format("{}x{}", width, height));
        resize(width, height);
        const double list_top = number("return String(document.querySelector('.package-list').offsetTop);");
        for (double into : {0.0, 12345.0, 250000.0, 1e9}) {
            scroll_to(list_top + into);
            const auto offsets = nlohmann::json::parse(run(card_offsets, "2500"));
            EXPECT_LT(offsets["worst"].get<double>(), 0.5) << offsets.dump();
            EXPECT_LT(offsets["list"].get<double>(), 0.5) << offsets.dump();
            // Only the cards near the view are drawn.
            EXPECT_LT(offsets["cards"].get<int>(), 60) << offsets.dump();
            EXPECT_EQ(run(view_is_drawn), "true") << "at " << into;
        }
        // The end of the list shows its last card.
        EXPECT_EQ(run("const names = [...document.querySelectorAll('.package-name')];"
                      "return names[names.length - 1].textContent;"),
                  bench::clip_package(2499));
    }
}

TEST_F(LargeJobWindow, TheRowsOfOnePackageOfTenThousandFilesSitWhereTheWholeCardPutsThem) {
    ScanOutput scan;
    for (std::size_t i = 0; i < 10000; ++i) {
        scan.files.push_back(testing::make_file({.path = (temp.path() / fmt::format("ROLL.V01.{:08X}.mxf", i)).string(),
                                                 .package = "ROLL", .start_timecode = "14400200"}));
    }
    show_job(std::move(scan));
    const double list_top = number("return String(document.querySelector('.package-list').offsetTop);");
    for (double into : {0.0, 150000.0, 1e9}) {
        scroll_to(list_top + into);
        // Row i (its old name holds i in hexadecimal) lies i rows below the first row's place; the
        // last row has no border.
        const auto rows = nlohmann::json::parse(run(R"(
          const list = document.querySelector('.rename-rows');
          const rows = [...list.querySelectorAll('.rename-row')];
          const pitch = rows[1].getBoundingClientRect().top - rows[0].getBoundingClientRect().top;
          const origin = list.getBoundingClientRect().top;
          let worst = 0;
          for (const row of rows) {
            const i = parseInt(row.querySelector('.old-name').textContent.split('.')[2], 16);
            worst = Math.max(worst, Math.abs(row.getBoundingClientRect().top - origin - i * pitch));
          }
          return JSON.stringify({ rows: rows.length, worst, whole: Math.abs(list.getBoundingClientRect().height - (10000 * pitch - 1)) });
        )"));
        EXPECT_LT(rows["worst"].get<double>(), 0.5) << rows.dump();
        EXPECT_LT(rows["whole"].get<double>(), 0.5) << rows.dump();
        // Only the rows within the window's margin of the view are drawn, not the 10,000.
        EXPECT_LT(rows["rows"].get<int>(), 320) << rows.dump();
        EXPECT_EQ(run(view_is_drawn), "true") << "at " << into;
    }
}

TEST_F(LargeJobWindow, ASettingTypedWhileScrolledKeepsThePlaceAndTheCaretAndRedrawsTheNamesInView) {
    ScanOutput scan;
    for (std::size_t clip = 0; clip < 2500; ++clip) add_clip(scan, temp.path(), clip);
    show_job(std::move(scan));
    scroll_to(100000);
    const double before = number("return String(document.querySelectorAll('.column-body')[1].scrollTop);");

    const std::string prefix_field = "[...document.querySelectorAll('.settings-bar label')]"
                                     ".find(l => l.firstChild.textContent === 'Prefix').querySelector('input')";
    run("const f = " + prefix_field + "; f.focus(); f.value = 'TOUR'; f.setSelectionRange(2, 2);"
        "f.dispatchEvent(new Event('input', {bubbles: true})); return '';");
    ASSERT_TRUE(spin_until([&] { return state().settings.prefix == "TOUR"; }));
    settle();

    EXPECT_EQ(number("return String(document.querySelectorAll('.column-body')[1].scrollTop);"), before);
    EXPECT_EQ(run("const f = " + prefix_field + ";"
                  "return [document.activeElement === f, f.value, f.selectionStart].join('|');"),
              "true|TOUR|2");
    // Every name drawn (those in view among them) carries the new prefix.
    EXPECT_EQ(run("const names = [...document.querySelectorAll('.new-name')].map(n => n.textContent);"
                  "return String(names.length > 0 && names.every(n => n.startsWith('TOUR_')));"),
              "true");
    EXPECT_EQ(run(view_is_drawn), "true");
}

// Types the text with the X keyboard (XTest), one key every `interval`, as a user would: the keys
// go to the focused field of the window under the pointer.
void type_keys(Display* x, const std::string& text, std::chrono::milliseconds interval) {
    const KeyCode shift = XKeysymToKeycode(x, XK_Shift_L);
    for (char c : text) {
        const KeySym sym = static_cast<unsigned char>(c);
        const KeyCode code = XKeysymToKeycode(x, sym);
        const bool shifted = XkbKeycodeToKeysym(x, code, 0, 0) != sym;
        if (shifted) XTestFakeKeyEvent(x, shift, True, CurrentTime);
        XTestFakeKeyEvent(x, code, True, CurrentTime);
        XTestFakeKeyEvent(x, code, False, CurrentTime);
        if (shifted) XTestFakeKeyEvent(x, shift, False, CurrentTime);
        XFlush(x);
        web_view_gtk::testing::pause_ms(static_cast<int>(interval.count()));
    }
}

TEST_F(LargeJobWindow, SixtyKeysTypedAtFiftyASecondIntoPatternAreAllKept) {
    Display* x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(x, &event_base, &error_base, &major, &minor)) GTEST_SKIP() << "no XTest on this display";
    ScanOutput scan;
    for (std::size_t clip = 0; clip < 2500; ++clip) add_clip(scan, temp.path(), clip);
    show_job(std::move(scan));

    // The pointer over the window gives it the keyboard (no window manager here); the field is
    // emptied and focused as a user would.
    web_view_gtk::testing::move_pointer_to(x, window->host().widget(), 700, 450);
    const std::string pattern_field = "[...document.querySelectorAll('.settings-bar label')]"
                                      ".find(l => l.firstChild.textContent === 'Pattern').querySelector('input')";
    run("const f = " + pattern_field + "; f.focus(); f.value = '';"
        "f.dispatchEvent(new Event('input', {bubbles: true})); return '';");
    ASSERT_TRUE(spin_until([&] { return state().settings.pattern.empty(); }));
    settle();

    const std::string typed = "{prefix}_{date}_{camera}_{resolution}_{track}_take{original}";
    ASSERT_EQ(typed.size(), 60u);
    type_keys(x, typed, std::chrono::milliseconds(20));
    // However long a busy machine takes to take them in: how fast the window answers a key is
    // BM_KeystrokeWithTenThousandFiles' to measure, this test's only that no key is lost.
    EXPECT_TRUE(spin_until([&] { return state().settings.pattern == typed; }))
        << "the settings hold \"" << state().settings.pattern << "\"";
    settle();
    EXPECT_EQ(run("return " + pattern_field + ".value;"), typed);
}

}  // namespace
}  // namespace ovik
