/*
 * Shows a folder dialog without blocking and hands the chosen folders to a callback. The dialog
 * and the callback travel in one heap record as the signal's data, and the response handler
 * releases both. Any answer but acceptance gives an empty list.
 */
#include "web_view_gtk/gtk_folder_picker.hpp"

#include <memory>

namespace web_view_gtk {

namespace {

struct Pending {
    GtkFileChooserNative* dialog;
    web_view::FolderPicker::Done done;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    // Takes ownership back from the signal, so a record serves a single response.
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    std::vector<std::filesystem::path> folders;
    if (response == GTK_RESPONSE_ACCEPT) {
        GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        for (GSList* at = names; at != nullptr; at = at->next) {
            folders.emplace_back(static_cast<const char*>(at->data));  // file-system bytes, kept as they are
        }
        g_slist_free_full(names, g_free);
    }
    // Moved out so that the callback runs last, with the dialog already released.
    auto done = std::move(pending->done);
    g_object_unref(pending->dialog);
    if (done) done(std::move(folders));
}

}  // namespace

void GtkFolderPicker::pick(web_view::FolderPickRequest request, Done done) {
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        request.title.c_str(), parent_, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Select", "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, request.multiple);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (request.start_folder) gtk_file_chooser_set_current_folder(chooser, request.start_folder->c_str());
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    // The record carries the reference made above, which keeps the dialog alive after this call
    // returns.
    auto* pending = new Pending{dialog, std::move(done)};
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace web_view_gtk
