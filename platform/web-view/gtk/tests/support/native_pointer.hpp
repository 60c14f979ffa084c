#pragma once

// The real X pointer, driven with XTest, for tests of what the desktop does to the page (a drag
// from another window). Every step waits while GTK and WebKit run, so each one sees the pointer.

// Declared as Xlib and GTK declare them: Xlib's macros (None, Bool, Status) must not reach a
// file before GoogleTest's headers do.
typedef struct _XDisplay Display;
typedef struct _GtkWidget GtkWidget;

namespace web_view_gtk::testing {

// Waits `ms` milliseconds with the main loop running.
void pause_ms(int ms);

// Starts a native drag: presses the first button 75 pixels into `source`'s window and moves the
// pointer in 30 small steps to (to_x, to_y) in `view`'s window. The caller releases the button
// once it has checked what it needs to see during the drag.
void press_and_drag_to(Display* x, GtkWidget* source, GtkWidget* view, int to_x, int to_y);

}  // namespace web_view_gtk::testing
