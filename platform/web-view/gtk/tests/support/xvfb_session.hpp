#pragma once

// A private Xvfb server for the WebKit tests and benchmarks: the server picks a free display
// itself (-displayfd), so parallel processes never collide. DISPLAY points at it while it lives.

#include <sys/types.h>

namespace web_view_gtk::testing {

class XvfbSession {
public:
    XvfbSession();
    ~XvfbSession();
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;
    bool running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

}  // namespace web_view_gtk::testing
