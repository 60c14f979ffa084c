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

// Starts a native drag without reaching the view: presses the first button 75 pixels into
// `source`'s window and moves the pointer 30 pixels within it, past GTK's drag threshold.
void press_and_start_drag(Display* x, GtkWidget* source);
// Moves the pointer to (to_x, to_y) in `widget`'s window in one motion.
void move_pointer_to(Display* x, GtkWidget* widget, int to_x, int to_y);
// Releases the first button.
void release_button(Display* x);

}  // namespace web_view_gtk::testing
