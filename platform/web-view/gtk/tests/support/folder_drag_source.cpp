/*
 * Shows a small window whose event box GTK treats as a drag source for one folder. When a drop
 * target asks for the data, GTK calls offer_uri, which answers from the stored URI. The signal
 * handlers hold pointers to the object's own fields, so the object must stay in place while its
 * window exists.
 */
#include "support/folder_drag_source.hpp"

#include <utility>

#include "support/page_harness.hpp"

namespace web_view_gtk::testing {

namespace {

void offer_uri(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer text) {
    // The list must end with a null pointer; GTK copies the strings, so a local array is enough.
    gchar* uris[] = {static_cast<std::string*>(text)->data(), nullptr};
    gtk_selection_data_set_uris(data, uris);
}

// Where the server has the widget's window now.
std::pair<int, int> origin_of(GtkWidget* widget) {
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    return {x, y};
}

}  // namespace

FolderDragSource::FolderDragSource(const std::filesystem::path& folder) {
    gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
    uri_ = uri;
    g_free(uri);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(window_), 0, 0);
    // A press 75 pixels in, as native_pointer.cpp does it, lands in the middle.
    gtk_window_set_default_size(GTK_WINDOW(window_), 150, 150);
    widget_ = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(window_), widget_);
    static const GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
    gtk_drag_source_set(widget_, GDK_BUTTON1_MASK, targets, 1, GDK_ACTION_COPY);
    g_signal_connect(widget_, "drag-data-get", G_CALLBACK(offer_uri), &uri_);
    g_signal_connect(widget_, "drag-end", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gpointer ends) {
                         ++*static_cast<int*>(ends);
                     }),
                     &drags_ended_);
    // Connected before the window is shown, so the first map event is not missed.
    g_signal_connect(window_, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer mapped) -> gboolean {
                         *static_cast<bool*>(mapped) = true;
                         return FALSE;
                     }),
                     &mapped_);
    gtk_widget_show_all(window_);
}

FolderDragSource::~FolderDragSource() { gtk_widget_destroy(window_); }

bool FolderDragSource::place_beside(GtkWindow* other, int x) {
    gtk_window_move(other, x, 0);
    // The mapped checks come first because origin_of needs windows that exist.
    return spin_until([&] {
        return mapped_ && gtk_widget_get_mapped(GTK_WIDGET(other)) && origin_of(window_) == std::pair{0, 0} &&
               origin_of(GTK_WIDGET(other)) == std::pair{x, 0};
    });
}

}  // namespace web_view_gtk::testing
