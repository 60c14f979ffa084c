// The main of the WebKit tests: lists tests without a display; to run them, starts a private Xvfb
// server, initialises GTK on it and stops the server at the end.
//
// Each test also holds its painting threads to about the two cores CTest counts it for
// (ovik_add_webkit_tests). Left alone, every web process starts half the cores as Skia CPU
// painters and two GPU painters, and it and the test each start a Mesa llvmpipe rasterizer per
// core: with eight tests at once that is over a hundred threads on eight cores. Set before GTK
// starts, so that the web processes WebKit starts inherit them; a value already in the
// environment is kept, to try others by hand. The benchmarks (xvfb_bench_main.cpp) keep
// WebKit's own choices, which are the program's.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

#include "xvfb_session.hpp"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

    setenv("WEBKIT_SKIA_CPU_PAINTING_THREADS", "1", 0);  // WebKitGTK 2.50 reads 0 to 8
    setenv("WEBKIT_SKIA_GPU_PAINTING_THREADS", "1", 0);  // and 0 to 4
    setenv("LP_NUM_THREADS", "2", 0);                    // Mesa's llvmpipe; 0 rasterizes in the caller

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
