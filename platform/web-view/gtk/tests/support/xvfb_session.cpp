/*
 * Starts Xvfb as a child process and learns its display number through a pipe. The constructor
 * returns once the server has written that number or has gone; the destructor ends the process and
 * reaps it.
 */
#include "xvfb_session.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace web_view_gtk::testing {

XvfbSession::XvfbSession() {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipe_fds[0]);
        const std::string fd = std::to_string(pipe_fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        // Reached only when exec fails; _exit skips the exit handlers copied from the parent.
        _exit(127);
    }
    // With this end open, the read below would never see the end of the pipe if the server died.
    close(pipe_fds[1]);
    if (pid < 0) {
        close(pipe_fds[0]);
        return;
    }
    std::string display;
    char c = 0;
    while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') display += c;
    close(pipe_fds[0]);
    pid_ = pid;
    if (display.empty()) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return;
    }
    setenv("DISPLAY", (":" + display).c_str(), 1);
    setenv("NO_AT_BRIDGE", "1", 1);  // no accessibility bus to wait for
    setenv("GDK_BACKEND", "x11", 1);
}

XvfbSession::~XvfbSession() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

}  // namespace web_view_gtk::testing
