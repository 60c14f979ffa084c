#pragma once

// The native folder picker: GtkFileChooserNative selecting folders, through the desktop portal
// where there is one.

#include <gtk/gtk.h>

#include "web_view/folder_picker.hpp"

namespace web_view_gtk {

class GtkFolderPicker final : public web_view::FolderPicker {
public:
    explicit GtkFolderPicker(GtkWindow* parent) : parent_(parent) {}
    void pick(web_view::FolderPickRequest request, Done done) override;

private:
    GtkWindow* parent_;
};

}  // namespace web_view_gtk
