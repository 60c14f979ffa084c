#pragma once

// A window with a GtkHost for the WebKit tests, and ways to wait for the page.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "web_view_gtk/gtk_host.hpp"

namespace web_view_gtk::testing {

// Runs the main loop until the condition holds, however long a busy machine takes: a test waits
// for what it tests, never for a clock. False only as the test's own time limit nears (CTest hands
// it over in OVIK_TEST_TIME_LIMIT), so that the caller's message names what never came instead of
// CTest ending the test without a word; without that variable, it waits until the condition holds.
bool spin_until(const std::function<bool()>& done);

// Hands `host` the drag data that GTK gives the view's drag-data-received when a file manager drops
// files: `uri_list` as text/uri-list, read back through a clipboard we own. Fails the test when the
// data cannot be read back.
void give_drag_data(GtkHost& host, const std::string& uri_list);

// Runs a function body in `host`'s page (with the text argument `arg`) and returns its result;
// a failure or no answer fails the test and returns a text that says so.
std::string run_in_page(GtkHost& host, const std::string& body, const std::string& arg = "");

class PageHarness {
public:
    explicit PageHarness(web_view::Root::Component component, GtkHostOptions options = {});
    ~PageHarness();

    GtkHost& host() { return *host_; }
    GtkWindow* window() const { return window_; }

    // Waits until every render asked for so far is applied in the page.
    void settle();
    // Asks for a render and waits for it to reach the page.
    void rerender();
    // Runs a function body in the page (with the text argument `arg`) and returns its result.
    std::string run(const std::string& body, const std::string& arg = "");
    // The page's canonical serialization of the mount element.
    std::string page_document() { return run("return window.ovikView.serialize();"); }

private:
    GtkWindow* window_ = nullptr;
    std::unique_ptr<GtkHost> host_;
};

}  // namespace web_view_gtk::testing
