/*
 * Hosts a page in a real window and turns its asynchronous answers into plain calls. settle, run
 * and the drag helpers are built for the thread that runs the GTK main loop, and the first two
 * wait in spin_until, which keeps that loop turning until a condition holds or the time limit
 * nears.
 */
#include "page_harness.hpp"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace web_view_gtk::testing {
namespace {

// The test program's start, from which CTest counts its time limit.
const auto program_start = std::chrono::steady_clock::now();

// When a wait gives up: at nine tenths of the time limit in OVIK_TEST_TIME_LIMIT (seconds), which
// leaves the rest for the failure to be reported and the window and Xvfb to close; never without it.
std::chrono::steady_clock::time_point give_up_at() {
    // Worked out on the first call and then kept, so later changes to the variable have no effect.
    static const auto at = [] {
        const char* limit = std::getenv("OVIK_TEST_TIME_LIMIT");
        int seconds = 0;
        // A limit that is missing, not a number, too large for an int, zero or negative means no
        // deadline.
        if (limit == nullptr || std::from_chars(limit, limit + std::strlen(limit), seconds).ec != std::errc{} ||
            seconds <= 0) {
            return std::chrono::steady_clock::time_point::max();
        }
        // Counts in whole seconds: a limit of 60 gives up 54 seconds after the start, and a limit
        // of 5 after 4.
        return program_start + std::chrono::seconds(seconds) * 9 / 10;
    }();
    return at;
}

}  // namespace

bool spin_until(const std::function<bool()>& done) {
    const auto deadline = give_up_at();
    // A ticking source, so that a blocking iteration always returns to check the condition.
    const guint tick = g_timeout_add(5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    // Checked once before any iteration, so a condition that already holds returns true even past
    // the deadline.
    bool ok = done();
    while (!ok && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, TRUE);
        ok = done();
    }
    // Without this, every call would leave another 5 ms timer running in the main loop.
    g_source_remove(tick);
    return ok;
}

PageHarness::PageHarness(web_view::Root::Component component, GtkHostOptions options) {
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_default_size(window_, 1000, 700);
    host_ = std::make_unique<GtkHost>(std::move(component), options);
    gtk_container_add(GTK_CONTAINER(window_), host_->widget());
    gtk_widget_show_all(GTK_WIDGET(window_));
    settle();
}

PageHarness::~PageHarness() {
    // The window goes first, so the view leaves its container while the host still exists.
    gtk_widget_destroy(GTK_WIDGET(window_));
    host_.reset();
}

void PageHarness::settle() {
    ASSERT_TRUE(spin_until([&] { return host_->settled(); })) << "the page did not settle";
}

void PageHarness::rerender() {
    host_->root().request_render();
    settle();
}

std::string PageHarness::run(const std::string& body, const std::string& arg) { return run_in_page(*host_, body, arg); }

std::string run_in_page(GtkHost& host, const std::string& body, const std::string& arg) {
    // Two layers: the optional tells whether the page answered, the expected inside it whether the
    // script succeeded or failed.
    std::optional<std::expected<std::string, std::string>> result;
    host.call_page(body, arg, [&](std::expected<std::string, std::string> r) { result = std::move(r); });
    EXPECT_TRUE(spin_until([&] { return result.has_value(); })) << "no answer from the page for: " << body;
    if (!result) return "<no answer>";
    EXPECT_TRUE(result->has_value()) << body << ": " << result->error();
    return result->value_or("<error>");
}

void give_drag_data(GtkHost& host, const std::string& uri_list) {
    GtkClipboard* clipboard = gtk_clipboard_get(gdk_atom_intern_static_string("OVIK_DROP_TEST"));
    static const GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
    // GTK keeps only the pointer to `uri_list` and calls the lambda when the contents are
    // requested, so the text must stay alive until the clipboard is cleared.
    gtk_clipboard_set_with_data(
        clipboard, targets, 1,
        [](GtkClipboard*, GtkSelectionData* data, guint, gpointer list) {
            const auto* text = static_cast<const std::string*>(list);
            gtk_selection_data_set(data, gdk_atom_intern_static_string("text/uri-list"), 8,
                                   reinterpret_cast<const guchar*>(text->data()), static_cast<gint>(text->size()));
        },
        nullptr, const_cast<std::string*>(&uri_list));
    GtkSelectionData* data = gtk_clipboard_wait_for_contents(clipboard, gdk_atom_intern_static_string("text/uri-list"));
    ASSERT_NE(data, nullptr);
    host.take_drag_data(data);
    // The contents belong to this function; the host only gets to read them during the call.
    gtk_selection_data_free(data);
    gtk_clipboard_clear(clipboard);
}

}  // namespace web_view_gtk::testing
