#pragma once

// A file manager's window at the screen's left edge that offers a folder for dragging, as
// text/uri-list, for the tests that drag it onto a page with the real X pointer.

#include <gtk/gtk.h>

#include <filesystem>
#include <string>

namespace web_view_gtk::testing {

class FolderDragSource {
public:
    explicit FolderDragSource(const std::filesystem::path& folder);
    ~FolderDragSource();
    FolderDragSource(const FolderDragSource&) = delete;
    FolderDragSource& operator=(const FolderDragSource&) = delete;

    // Puts `other` at (x, 0), beside this window, and waits until the server shows both where they
    // were put: a drag starts only then. False when they never stood so.
    bool place_beside(GtkWindow* other, int x);

    GtkWidget* widget() const { return widget_; }
    // Drags from here that have ended, dropped or not.
    int drags_ended() const { return drags_ended_; }

private:
    std::string uri_;
    int drags_ended_ = 0;
    bool mapped_ = false;
    GtkWidget* window_ = nullptr;
    GtkWidget* widget_ = nullptr;
};

}  // namespace web_view_gtk::testing
