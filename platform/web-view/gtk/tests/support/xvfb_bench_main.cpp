// The main of the WebKit benchmarks: starts a private Xvfb server, opens GTK on it, runs the
// benchmarks and stops the server.

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <cstdio>

#include "xvfb_session.hpp"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    web_view_gtk::testing::XvfbSession xvfb;
    if (!xvfb.running() || !gtk_init_check(&argc, &argv)) {
        std::fputs("could not start Xvfb and GTK\n", stderr);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
