/*
 * Builds the window and ties its parts together: the host draws what the runtime renders, and job
 * threads trigger a wake that makes the main loop drain the runtime's job events. The callbacks
 * hold bare pointers to the runtime, so open creates the parts in order of dependence, and the
 * destructor stops the timer and the wake before it takes down the window, the host and the
 * runtime.
 */
#include "main/app_window.hpp"

#include "ui/app_assets.hpp"

namespace ovik {

std::expected<GdkPixbuf*, std::string> decode_png(std::string_view bytes) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    GError* error = nullptr;
    const bool written =
        gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error);
    // A loader must be closed before its last reference goes, even after a failed write. In that
    // case error is already set and GLib does not allow it to be set again, so close gets null and
    // the write's message is kept.
    const bool closed = gdk_pixbuf_loader_close(loader, written ? &error : nullptr);
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    std::string message = error != nullptr ? error->message : "no image";
    if (error != nullptr) g_error_free(error);
    // The pixbuf belongs to the loader, so it needs a reference of its own to outlive the unref
    // below. The caller must release that reference.
    if (pixbuf != nullptr) g_object_ref(pixbuf);
    g_object_unref(loader);
    if (pixbuf == nullptr) return std::unexpected(message);
    return pixbuf;
}

std::expected<std::unique_ptr<AppWindow>, std::string> AppWindow::open(web_view_gtk::GtkHostOptions options) {
    return open(ui::app_assets(), options);
}

std::expected<std::unique_ptr<AppWindow>, std::string> AppWindow::open(const ui::AppAssets& assets,
                                                                       web_view_gtk::GtkHostOptions options) {
    auto icon = decode_png(assets.icon_png);
    if (!icon) return std::unexpected("embedded ovik_icon.png must decode: " + icon.error());

    std::unique_ptr<AppWindow> w(new AppWindow());
    w->window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(w->window_, "Morva | Ovik");
    gtk_window_set_default_size(w->window_, 1440, 900);
    gtk_window_set_icon(w->window_, *icon);  // at its full decoded size
    // The window holds its own reference, so the one from decode_png is given back.
    g_object_unref(*icon);

    w->picker_ = std::make_unique<web_view_gtk::GtkFolderPicker>(w->window_);
    ui::AppServices services{w->runner_, *w->picker_};
    services.link_opener = &w->link_opener_;
    w->runtime_ = std::make_unique<ui::AppRuntime>(std::move(services), assets);
    // The render callback keeps a bare runtime pointer: the runtime must exist before the host and
    // outlive it.
    w->host_ = std::make_unique<web_view_gtk::GtkHost>([runtime = w->runtime_.get()] { return runtime->render(); },
                                                       options);
    w->runtime_->attach(w->host_->root());
    w->wake_ = std::make_unique<web_view_gtk::MainLoopWake>([runtime = w->runtime_.get()] { runtime->drain_job_events(); });
    w->runtime_->receiver().set_wake(w->wake_->waker());

    w->runtime_->tick_updates();  // asks for the run's one automatic check
    w->update_tick_source_ = g_timeout_add(
        sorvel::UpdateTick::period_ms,
        [](gpointer runtime) -> gboolean {
            static_cast<ui::AppRuntime*>(runtime)->tick_updates();
            return G_SOURCE_CONTINUE;
        },
        w->runtime_.get());

    // The minimum client area is the web view's own minimum size.
    gtk_widget_set_size_request(w->host_->widget(), 1100, 700);
    gtk_container_add(GTK_CONTAINER(w->window_), w->host_->widget());
    return w;
}

AppWindow::~AppWindow() {
    // The timer's callback uses the runtime, so it has to stop before the runtime goes.
    if (update_tick_source_ != 0) g_source_remove(update_tick_source_);
    // Detached first, so the receiver no longer holds the waker when wake_ is destroyed.
    runtime_->receiver().set_wake(nullptr);
    wake_.reset();
    if (window_ != nullptr) gtk_widget_destroy(GTK_WIDGET(window_));
    host_.reset();
    runtime_.reset();
}

}  // namespace ovik
