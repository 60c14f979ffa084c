// The program's window in a real WebKit view under a private Xvfb: its title, icon and sizes,
// the refusal of an icon that does not decode, and job events from a worker thread reaching the
// page through the main loop, in order.

#include <gtest/gtest.h>

#include <thread>

#include "shown_window.hpp"

namespace ovik {
namespace {

using web_view_gtk::testing::spin_until;

class AppWindowTest : public testing::ShownWindowTest {
protected:
    GtkAllocation view_size() const {
        GtkAllocation a{};
        gtk_widget_get_allocation(window->host().widget(), &a);
        return a;
    }
};

TEST_F(AppWindowTest, HasItsTitleIconAndSizes) {
    EXPECT_STREQ(gtk_window_get_title(window->window()), "Morva | Ovik");
    GdkPixbuf* icon = gtk_window_get_icon(window->window());
    ASSERT_NE(icon, nullptr);
    auto decoded = decode_png(ui::app_assets().icon_png);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(gdk_pixbuf_get_width(icon), gdk_pixbuf_get_width(*decoded));  // at its full size
    g_object_unref(*decoded);

    ASSERT_TRUE(spin_until([&] { return view_size().width == 1440 && view_size().height == 900; }))
        << view_size().width << "x" << view_size().height;

    // Shrinking the window cannot make the client area smaller than 1100 by 700: the view is given
    // a new size, and it is no smaller.
    gtk_window_resize(window->window(), 800, 500);
    ASSERT_TRUE(spin_until([&] { return view_size().width != 1440 || view_size().height != 900; }))
        << "the resize never reached the view";
    EXPECT_GE(view_size().width, 1100);
    EXPECT_GE(view_size().height, 700);
}

TEST_F(AppWindowTest, ThePageShowsTheHeaderWithoutDeveloperTools) {
    const std::string brand = run("return document.querySelector('.brand-row').textContent;");
    EXPECT_EQ(brand.substr(0, 12), "Morva|Ovik|D");
    EXPECT_FALSE(webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(window->host().view())));
}

TEST_F(AppWindowTest, JobEventsFromAThreadAreAppliedInOrderOnTheMainLoop) {
    {
        auto write = window->runtime().store().write();
        SourceJob job;
        job.id = 7;
        job.folders = {"/media/card"};
        write->jobs.push_back(job);
    }
    std::vector<std::uint64_t> seen;
    window->runtime().store().subscribe([&] {
        const auto& jobs = window->runtime().store().read().jobs;
        if (!jobs.empty()) seen.push_back(std::get<job_status::Analyzing>(jobs[0].status).done);
    });
    std::thread worker([sender = window->runtime().sender()] {
        for (std::uint64_t i = 1; i <= 300; ++i) sender.send(job_event::ScanProgress{7, i, 300});
    });
    ASSERT_TRUE(spin_until([&] { return !seen.empty() && seen.back() == 300; }));
    worker.join();
    std::vector<std::uint64_t> expected;
    for (std::uint64_t i = 1; i <= 300; ++i) expected.push_back(i);
    EXPECT_EQ(seen, expected);  // one write per event, none merged, in the order sent
    EXPECT_TRUE(spin_until([&] { return window->host().settled(); }));
}

TEST(AppWindowIcon, AnIconThatDoesNotDecodeMakesNoWindow) {
    const ui::AppAssets broken{"", "", "\x89PNG\r\n\x1a\n not really"};
    auto opened = AppWindow::open(broken, {});
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().rfind("embedded ovik_icon.png must decode: ", 0), 0u) << opened.error();
    EXPECT_GT(opened.error().size(), std::string("embedded ovik_icon.png must decode: ").size());
}

}  // namespace
}  // namespace ovik
