#pragma once

// The program's window, opened on a project memory of the test's own and shown under the tests'
// Xvfb, for the tests that drive it in real WebKit.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "main/app_window.hpp"
#include "support/controller_harness.hpp"
#include "support/page_harness.hpp"

namespace ovik::testing {

class ShownWindowTest : public ::testing::Test {
protected:
    void SetUp() override { open_window(); }
    void TearDown() override { window.reset(); }

    // Opens the window, closing the one open first: the program stopped and started again on the
    // same project memory.
    void open_window() {
        window.reset();
        auto opened = AppWindow::open();
        ASSERT_TRUE(opened) << opened.error();
        window = std::move(*opened);
        gtk_widget_show_all(GTK_WIDGET(window->window()));
        settle();
    }

    // Until every render asked for so far is applied in the page.
    virtual void settle() {
        ASSERT_TRUE(web_view_gtk::testing::spin_until([&] { return window->host().settled(); }))
            << "the page did not settle";
    }

    // Runs a function body in the page and returns its text result.
    std::string run(const std::string& body, const std::string& arg = "") {
        return web_view_gtk::testing::run_in_page(window->host(), body, arg);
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

    ScratchFolder temp;
    MemoryDbScope memory{temp.path()};
    std::unique_ptr<AppWindow> window;
};

}  // namespace ovik::testing
