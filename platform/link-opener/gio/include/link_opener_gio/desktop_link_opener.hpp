#pragma once

// The desktop's default browser, through GIO (g_app_info_launch_default_for_uri_async, which goes
// through the desktop portal where there is one). The launch runs on the main loop's context and
// never blocks it; a launch that fails later is written to the standard error.

#include "link_opener/link_opener.hpp"

namespace link_opener_gio {

class DesktopLinkOpener final : public link_opener::LinkOpener {
protected:
    std::expected<void, std::string> launch(const std::string& address) override;
};

}  // namespace link_opener_gio
