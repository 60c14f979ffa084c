#pragma once

// The program's window, opened on a project memory of the test's own and shown under the tests'
// Xvfb, for the tests that drive it in real WebKit.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "main/app_window.hpp"
#include "support/controller_harness.hpp"
#include "support/page_harness.hpp"

namespace ovik::testing {

class ShownWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = AppWindow::open();
        ASSERT_TRUE(opened) << opened.error();
        window = std::move(*opened);
        gtk_widget_show_all(GTK_WIDGET(window->window()));
        settle();
    }
    void TearDown() override { window.reset(); }

    // Until every render asked for so far is applied in the page.
    virtual void settle() {
        ASSERT_TRUE(web_view_gtk::testing::spin_until([&] { return window->host().settled(); }))
            << "the page did not settle";
    }

    // Runs a function body in the page and returns its text result.
    std::string run(const std::string& body, const std::string& arg = "") {
        return web_view_gtk::testing::run_in_page(window->host(), body, arg);
    }

    ScratchFolder temp;
    MemoryDbScope memory{temp.path()};
    std::unique_ptr<AppWindow> window;
};

}  // namespace ovik::testing
