/*
 * Plays the user's hand on the mouse by sending XTest events to the X server, while GTK runs in
 * the same thread. Positions are given relative to a widget's window and turned into screen
 * coordinates from that window's origin at the time of the call. Xlib buffers requests, so each
 * event is flushed before any wait.
 */
#include "support/native_pointer.hpp"

#include <chrono>

#include "support/page_harness.hpp"

#include <X11/extensions/XTest.h>
#include <gtk/gtk.h>

namespace web_view_gtk::testing {

void pause_ms(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Spinning instead of sleeping lets GTK handle the events just sent.
    spin_until([&] { return std::chrono::steady_clock::now() >= until; });
}

namespace {

// The pointer goes to the point and presses the first button there, with time for GTK to see each.
void press_at(Display* x, int at_x, int at_y) {
    XTestFakeMotionEvent(x, -1, at_x, at_y, CurrentTime);
    XFlush(x);
    pause_ms(100);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XFlush(x);
    pause_ms(100);
}

}  // namespace

void press_and_drag_to(Display* x, GtkWidget* source, GtkWidget* view, int to_x, int to_y) {
    int source_x = 0, source_y = 0, view_x = 0, view_y = 0;
    gdk_window_get_origin(gtk_widget_get_window(source), &source_x, &source_y);
    gdk_window_get_origin(gtk_widget_get_window(view), &view_x, &view_y);
    const int from_x = source_x + 75, from_y = source_y + 75;
    press_at(x, from_x, from_y);
    constexpr int steps = 30;
    const int end_x = view_x + to_x, end_y = view_y + to_y;
    for (int i = 1; i <= steps; ++i) {
        // Multiplies before dividing, so the last step lands exactly on the target: from 75 to
        // 675, step 1 is at 95 and step 30 at 675.
        XTestFakeMotionEvent(x, -1, from_x + (end_x - from_x) * i / steps, from_y + (end_y - from_y) * i / steps,
                             CurrentTime);
        XFlush(x);
        pause_ms(15);
    }
}

void press_and_start_drag(Display* x, GtkWidget* source) {
    int source_x = 0, source_y = 0;
    gdk_window_get_origin(gtk_widget_get_window(source), &source_x, &source_y);
    const int from_x = source_x + 75, from_y = source_y + 75;
    press_at(x, from_x, from_y);
    for (int step = 1; step <= 3; ++step) {
        // Stops at 85, 95 and 105 pixels from the window's left edge.
        XTestFakeMotionEvent(x, -1, from_x + 10 * step, from_y, CurrentTime);
        XFlush(x);
        pause_ms(15);
    }
}

void move_pointer_to(Display* x, GtkWidget* widget, int to_x, int to_y) {
    int origin_x = 0, origin_y = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &origin_x, &origin_y);
    // Only flushes; the caller must run the main loop before GTK reacts.
    XTestFakeMotionEvent(x, -1, origin_x + to_x, origin_y + to_y, CurrentTime);
    XFlush(x);
}

void release_button(Display* x) {
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XFlush(x);
}

}  // namespace web_view_gtk::testing
