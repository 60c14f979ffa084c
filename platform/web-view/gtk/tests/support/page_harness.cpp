#include "page_harness.hpp"

namespace web_view_gtk::testing {

bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // A ticking source, so that a blocking iteration always returns to check the condition.
    const guint tick = g_timeout_add(5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    bool ok = done();
    while (!ok && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, TRUE);
        ok = done();
    }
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

std::string PageHarness::run(const std::string& body, const std::string& arg) {
    std::optional<std::expected<std::string, std::string>> result;
    host_->call_page(body, arg, [&](std::expected<std::string, std::string> r) { result = std::move(r); });
    EXPECT_TRUE(spin_until([&] { return result.has_value(); })) << "no answer from the page for: " << body;
    if (!result) return "<no answer>";
    EXPECT_TRUE(result->has_value()) << body << ": " << result->error();
    return result->value_or("<error>");
}

}  // namespace web_view_gtk::testing
