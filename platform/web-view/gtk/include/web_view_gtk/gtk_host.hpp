#pragma once

// A root rendered into a WebKitGTK 4.1 web view. The page script (injected at document start)
// applies the operations; its event messages come back to the root's dispatch. The view never
// navigates and shows no context menu; developer extras, the inspector and automation are off
// unless the options turn them on (tests only).
//
// A page whose process ends (a crash, the memory limit) is loaded again and rendered whole from
// the state.
//
// Dropped folders: GTK's drag data on the view gives the real paths (text/uri-list); they are
// kept until the page reports its drop event, which then carries them to the drop handler. The
// page itself cannot name a path. The page's drag starts under the pointer from the first motion
// on (WebKit alone would start it at the view's corner; see gtk_host.cpp).

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "web_view/root.hpp"
#include "web_view/surface.hpp"

namespace web_view_gtk {

struct GtkHostOptions {
    bool developer_tools = false;  // developer extras and the inspector; never in the program
};

class GtkHost final : public web_view::Surface {
public:
    // Loads the page and renders the component once the page is there.
    explicit GtkHost(web_view::Root::Component component, GtkHostOptions options = {});
    ~GtkHost() override;
    GtkHost(const GtkHost&) = delete;
    GtkHost& operator=(const GtkHost&) = delete;

    GtkWidget* widget() const { return GTK_WIDGET(view_); }
    WebKitWebView* view() const { return view_; }
    web_view::Root& root() { return *root_; }

    void apply(std::span<const web_view::Operation> operations) override;

    // The page is loaded and every operation sent so far has been applied there.
    bool settled() const;
    bool loaded() const { return loaded_; }
    // Navigations and new windows refused so far.
    std::size_t refused_navigations() const { return refused_navigations_; }

    // Runs a function body in the page with one text argument named `arg` and hands over the
    // result as text, or the error. For tests and the snapshot script.
    void call_page(std::string body, std::string arg,
                   std::function<void(std::expected<std::string, std::string>)> done);

    // The handler GTK's drag-data-received runs: keeps the paths of a text/uri-list for the drop
    // event the page reports next. Public so that a test can hand it a synthesized selection.
    void take_drag_data(GtkSelectionData* data);
    const std::vector<std::filesystem::path>& pending_drop() const { return pending_drop_; }

private:
    struct Callbacks;
    void load_page();
    void reload();
    void send();
    void deliver(std::string_view message);

    WebKitWebView* view_ = nullptr;
    WebKitUserContentManager* content_ = nullptr;
    GCancellable* cancellable_ = nullptr;
    std::unique_ptr<web_view::Root> root_;
    std::vector<web_view::Operation> queued_;
    std::vector<std::filesystem::path> pending_drop_;
    GdkDragContext* drag_context_ = nullptr;  // the drag the pending paths belong to; compared only
    // That drag is over the view (from its motion until it leaves or drops), last seen here.
    bool drag_over_ = false;
    gint drag_x_ = 0;
    gint drag_y_ = 0;
    guint drag_time_ = 0;
    guint render_source_ = 0;
    bool loaded_ = false;
    bool in_flight_ = false;
    bool own_load_pending_ = true;
    std::size_t refused_navigations_ = 0;
    std::size_t page_faults_ = 0;
    std::uint64_t page_ = 0;  // counts the page's loads
};

// Paths of the file: URIs of a text/uri-list; other URIs are skipped.
std::vector<std::filesystem::path> paths_from_uris(char** uris);

}  // namespace web_view_gtk
