// The program's own window in real WebKit, with real files: a card folder dropped on the Jobs
// column (GTK's drag data, as a file manager offers it) is scanned, shows its proposed names,
// is processed in place and rolled back, the files on disk following each step. A real drag
// from a GTK drag source (the X pointer driven with XTest) makes a job too. And a field being
// typed in keeps its caret while another job streams progress events.

#include <gtest/gtest.h>

#include <algorithm>
#include <expected>
#include <optional>
#include <thread>

#include "main/app_window.hpp"
#include "support/controller_harness.hpp"
#include "support/gui_fixtures.hpp"
#include "support/native_pointer.hpp"
#include "support/page_harness.hpp"

// After gtest: X11's macros (None, Bool) would break its templates.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace ovik {
namespace {

using web_view_gtk::testing::pause_ms;
using web_view_gtk::testing::press_and_drag_to;
using web_view_gtk::testing::spin_until;

const std::vector<std::string> cama = {"SHOW_CAMA_230415_1010.V01.0B1C2D04.mxf", "SHOW_CAMA_230415_1010.A01.0B1C2D05.mxf",
                                       "SHOW_CAMA_230415_1010.A02.0B1C2D06.mxf"};

class WholeWindow : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = AppWindow::open();
        ASSERT_TRUE(opened) << opened.error();
        window = std::move(*opened);
        gtk_widget_show_all(GTK_WIDGET(window->window()));
        settle();
    }
    void TearDown() override { window.reset(); }

    void settle() { ASSERT_TRUE(spin_until([&] { return window->host().settled(); })) << "the page did not settle"; }

    // Runs a function body in the page and returns its text result.
    std::string run(const std::string& body, const std::string& arg = "") {
        std::optional<std::expected<std::string, std::string>> result;
        window->host().call_page(body, arg, [&](std::expected<std::string, std::string> r) { result = std::move(r); });
        EXPECT_TRUE(spin_until([&] { return result.has_value(); })) << "no answer from the page for: " << body;
        if (!result) return "<no answer>";
        EXPECT_TRUE(result->has_value()) << body << ": " << result->error();
        return result->value_or("<error>");
    }

    // The texts of the elements the selector finds, joined by "|".
    std::string texts(const std::string& selector) {
        return run("return [...document.querySelectorAll(arg)].map(e => e.textContent).join('|');", selector);
    }

    // What GTK hands the view's drag-data-received when a file manager drops the folder, then the
    // page's drop event on the drop zone.
    void drop_folder(const std::filesystem::path& folder) {
        gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
        const std::string uri_list = std::string(uri) + "\r\n";
        g_free(uri);
        web_view_gtk::testing::give_drag_data(window->host(), uri_list);
        run("document.querySelector('.dropzone').dispatchEvent(new Event('drop', {bubbles: true, cancelable: true}));"
            "return '';");
    }

    const AppState& state() { return window->runtime().store().read(); }
    template <class Wanted>
    bool job_is(JobId id) {
        const auto* job = find_job(state(), id);
        return job != nullptr && std::holds_alternative<Wanted>(job->status);
    }

    testing::ScratchFolder temp;
    testing::MemoryDbScope memory{temp.path()};
    std::unique_ptr<AppWindow> window;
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

void offer_uri(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer text) {
    gchar* uris[] = {static_cast<std::string*>(text)->data(), nullptr};
    gtk_selection_data_set_uris(data, uris);
}

TEST_F(WholeWindow, ARealDragOntoTheDropZoneMakesAJobAndKeepsTheHighlightOverItsText) {
    Display* x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(x, &event_base, &error_base, &major, &minor)) GTEST_SKIP() << "no XTest on this display";
    const auto card = temp / "A001";
    testing::copy_fixtures(testing::gui_fixtures_folder(), card, {cama[0]});
    gchar* uri = g_filename_to_uri(card.c_str(), nullptr, nullptr);
    std::string card_uri = uri;
    g_free(uri);

    // A file manager's window at the screen's left edge offers the folder; the program beside it.
    GtkWidget* source_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(source_window), 0, 0);
    gtk_window_set_default_size(GTK_WINDOW(source_window), 150, 150);
    GtkWidget* source = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(source_window), source);
    static const GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
    gtk_drag_source_set(source, GDK_BUTTON1_MASK, targets, 1, GDK_ACTION_COPY);
    g_signal_connect(source, "drag-data-get", G_CALLBACK(offer_uri), &card_uri);
    gtk_widget_show_all(source_window);
    gtk_window_move(window->window(), 160, 0);
    pause_ms(300);

    // Press on the source and move, in small steps, onto the zone's big text.
    const std::string centre = run("const r = document.querySelector('.dropzone .big').getBoundingClientRect();"
                                   "return Math.round(r.left + r.width / 2) + ',' + Math.round(r.top + r.height / 2);");
    const int to_x = std::stoi(centre.substr(0, centre.find(','))), to_y = std::stoi(centre.substr(centre.find(',') + 1));
    press_and_drag_to(x, source, window->host().widget(), to_x, to_y);
    ASSERT_TRUE(spin_until([&] { return !window->host().pending_drop().empty(); }, std::chrono::seconds(10)))
        << "the drag never reached the view";
    pause_ms(200);
    settle();
    // Over the zone's own text the zone is still highlighted.
    EXPECT_EQ(run("return document.querySelector('.dropzone').className;"), "dropzone dragging");
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XFlush(x);

    ASSERT_TRUE(spin_until([&] { return state().jobs.size() == 1 && job_is<job_status::Ready>(0); },
                           std::chrono::seconds(10)))
        << "no job from the drop";
    EXPECT_EQ(state().jobs[0].folders, std::vector<std::filesystem::path>{card});
    settle();
    EXPECT_EQ(run("return document.querySelector('.dropzone').className;"), "dropzone");
    EXPECT_EQ(texts(".job-card .job-title"), "A001");
    EXPECT_EQ(run("return location.href;"), "about:blank");
    gtk_widget_destroy(source_window);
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
