// The main of the WebKit tests: lists tests without a display; to run them, starts a private
// Xvfb server (its display number chosen by the server itself, so parallel test processes never
// collide), initialises GTK on it and stops the server at the end.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

pid_t start_xvfb() {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipe_fds[0]);
        const std::string fd = std::to_string(pipe_fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe_fds[1]);
    std::string display;
    char c = 0;
    while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') display += c;
    close(pipe_fds[0]);
    if (display.empty()) return -1;
    setenv("DISPLAY", (":" + display).c_str(), 1);
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

    setenv("NO_AT_BRIDGE", "1", 1);           // no accessibility bus to wait for
    setenv("GDK_BACKEND", "x11", 1);
    const pid_t xvfb = start_xvfb();
    if (xvfb < 0) {
        std::fputs("could not start Xvfb (install xvfb: scripts/install-deps.sh)\n", stderr);
        return 1;
    }
    if (!gtk_init_check(&argc, &argv)) {
        std::fputs("GTK could not open the Xvfb display\n", stderr);
        kill(xvfb, SIGTERM);
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    return result;
}
