// ovik_snapshot OUTPUT.png [--process FOLDER]... [FOLDER...]: opens the program's window (under
// Xvfb, see scripts/screenshot.sh); each --process folder becomes a job that is scanned and then
// processed (in place) to its end; the other folders are added as one job; waits until its scan
// has ended and the page shows the state, and saves a picture of the web view.
#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "main/app_window.hpp"

namespace {

// Runs the main loop until done is true or the time is up; job events and page callbacks arrive
// only while the loop turns. done is asked on every turn and once more for the result, so it
// should be cheap and change nothing.
bool spin_until(const std::function<bool()>& done, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The iteration below blocks until there is an event. This timer supplies one every 10 ms, so
    // done and the deadline are checked even when nothing else happens.
    const guint tick = g_timeout_add(10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!done() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
    g_source_remove(tick);
    return done();
}

// Looks at every job, not just the one added last; false when there are no jobs.
bool scanning(const ovik::AppState& state) {
    for (const auto& job : state.jobs) {
        if (std::holds_alternative<ovik::job_status::Analyzing>(job.status)) return true;
    }
    return false;
}

bool processing(const ovik::AppState& state) {
    for (const auto& job : state.jobs) {
        if (std::holds_alternative<ovik::job_status::Processing>(job.status)) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [FOLDER...]\n", argv[0]);
        return 2;
    }
    gtk_init(nullptr, nullptr);
    auto opened = ovik::AppWindow::open();
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        return 1;
    }
    auto& window = *opened.value();
    gtk_widget_show_all(GTK_WIDGET(window.window()));

    std::vector<std::filesystem::path> folders;
    std::vector<std::filesystem::path> processed;
    for (int i = 2; i < argc; ++i) {
        // The folder after --process is taken by ++i: "out.png --process a b" gives processed {a}
        // and folders {b}. A --process in last place has no folder after it and is itself taken as
        // a folder.
        if (std::string_view(argv[i]) == "--process" && i + 1 < argc) {
            processed.emplace_back(argv[++i]);
        } else {
            folders.emplace_back(argv[i]);
        }
    }
    // A timeout here ends the program. The later waits go on after a timeout, with whatever state
    // has been reached.
    if (!spin_until([&] { return window.host().settled(); }, std::chrono::seconds(20))) {
        std::fputs("the page did not load\n", stderr);
        return 1;
    }
    auto& store = window.runtime().store();
    for (const auto& folder : processed) {
        // One folder per call makes one job per folder. Its scan has to end before on_process, and
        // its processing before the next folder is added, each within 60 seconds.
        ovik::add_source_folder(window.runtime().controller(), {folder});
        spin_until([&] { return !scanning(store.read()); }, std::chrono::seconds(60));
        ovik::on_process(window.runtime().controller());
        spin_until([&] { return !processing(store.read()); }, std::chrono::seconds(60));
    }
    if (!folders.empty()) {
        ovik::add_source_folder(window.runtime().controller(), folders);
        spin_until([&] { return !scanning(window.runtime().store().read()); }, std::chrono::seconds(60));
    }
    // The jobs have changed the state since the first wait, so the page has to settle again.
    spin_until([&] { return window.host().settled(); }, std::chrono::seconds(20));
    // What the page was given is painted once its fonts are in and two frames have passed.
    bool painted = false;
    window.host().call_page("return document.fonts.ready.then(() => new Promise(done => "
                            "requestAnimationFrame(() => requestAnimationFrame(() => done('')))));",
                            "", [&](std::expected<std::string, std::string>) { painted = true; });
    // painted is set whether the script gives a result or an error, so a failing script does not
    // use up the 20 seconds.
    spin_until([&] { return painted; }, std::chrono::seconds(20));

    bool saved = false;
    bool finished = false;
    // The snapshot callback is a plain function pointer and cannot capture, so this struct carries
    // what it needs. The struct and both flags are on main's stack, which stays valid because main
    // ends in _Exit and does not return from here.
    struct Job {
        const char* output;
        bool* saved;
        bool* finished;
    } job{argv[1], &saved, &finished};
    webkit_web_view_get_snapshot(
        window.host().view(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* j = static_cast<Job*>(data);
            GError* error = nullptr;
            // The finish call hands over the surface, which has to be destroyed here; on failure
            // it is null.
            cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
            if (surface != nullptr) {
                *j->saved = cairo_surface_write_to_png(surface, j->output) == CAIRO_STATUS_SUCCESS;
                cairo_surface_destroy(surface);
            } else {
                std::fprintf(stderr, "snapshot failed: %s\n", error != nullptr ? error->message : "?");
                if (error != nullptr) g_error_free(error);
            }
            *j->finished = true;
        },
        &job);
    // If the time runs out, saved is still false and the exit status is 1.
    spin_until([&] { return finished; }, std::chrono::seconds(20));
    std::printf("%s\n", saved ? argv[1] : "no picture saved");
    // _Exit flushes no streams and runs no destructors, so the printed line must be flushed first.
    std::fflush(nullptr);
    std::_Exit(saved ? 0 : 1);
}
