#pragma once

// The program's one window: the decoded icon, the title "Morva | Ovik", a client area of 1440 by
// 900 logical pixels that cannot shrink below 1100 by 700, no menu bar, and the web view that
// renders `App`. Job threads wake the main loop; their events are applied there, in order. The
// update manager's tick runs on the main loop every 500 ms, the first time at once.

#include <gtk/gtk.h>

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "job_runner/runner.hpp"
#include "link_opener_gio/desktop_link_opener.hpp"
#include "ui/app_runtime.hpp"
#include "web_view_gtk/gtk_folder_picker.hpp"
#include "web_view_gtk/gtk_host.hpp"
#include "web_view_gtk/main_loop_wake.hpp"

namespace ovik {

// Decodes a PNG; the decoder's error text when it does not decode.
std::expected<GdkPixbuf*, std::string> decode_png(std::string_view bytes);

class AppWindow {
public:
    // Decodes the icon first: an icon that does not decode makes no window, and the error reads
    // "embedded ovik_icon.png must decode: " and the decoder's text.
    static std::expected<std::unique_ptr<AppWindow>, std::string> open(web_view_gtk::GtkHostOptions options = {});
    static std::expected<std::unique_ptr<AppWindow>, std::string> open(const ui::AppAssets& assets,
                                                                       web_view_gtk::GtkHostOptions options);
    ~AppWindow();
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    GtkWindow* window() const { return window_; }
    web_view_gtk::GtkHost& host() { return *host_; }
    ui::AppRuntime& runtime() { return *runtime_; }

private:
    AppWindow() = default;

    GtkWindow* window_ = nullptr;
    job_runner::ThreadRunner runner_;
    link_opener_gio::DesktopLinkOpener link_opener_;
    guint update_tick_source_ = 0;
    std::unique_ptr<web_view_gtk::GtkFolderPicker> picker_;
    std::unique_ptr<ui::AppRuntime> runtime_;
    std::unique_ptr<web_view_gtk::GtkHost> host_;
    std::unique_ptr<web_view_gtk::MainLoopWake> wake_;
};

}  // namespace ovik
