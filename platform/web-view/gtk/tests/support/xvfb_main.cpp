// The main of the WebKit tests: lists tests without a display; to run them, starts a private Xvfb
// server, initialises GTK on it and stops the server at the end.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>

#include "xvfb_session.hpp"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

    web_view_gtk::testing::XvfbSession xvfb;
    if (!xvfb.running()) {
        std::fputs("could not start Xvfb (install xvfb: scripts/install-deps.sh)\n", stderr);
        return 1;
    }
    if (!gtk_init_check(&argc, &argv)) {
        std::fputs("GTK could not open the Xvfb display\n", stderr);
        return 1;
    }
    return RUN_ALL_TESTS();
}
