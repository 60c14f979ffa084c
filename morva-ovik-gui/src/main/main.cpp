// Ovik: one window whose interface is drawn by the web view. The program takes no command-line
// arguments and reads no environment variable of its own.
#include <cstdio>
#include <cstdlib>

#include "main/app_window.hpp"

int main() {
    gtk_init(nullptr, nullptr);
    auto window = ovik::AppWindow::open();
    if (!window) {
        std::fprintf(stderr, "%s\n", window.error().c_str());
        return EXIT_FAILURE;
    }
    g_signal_connect(window.value()->window(), "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
                         gtk_main_quit();
                         return TRUE;
                     }),
                     nullptr);
    gtk_widget_show_all(GTK_WIDGET(window.value()->window()));
    gtk_main();
    // Closing the window ends the program; job threads still running are not waited for, and
    // nothing is torn down under them.
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}
