/*
 * Checks the address with GLib, then begins an asynchronous launch and returns without waiting for
 * it. An empty result therefore means only that the launch was begun; its outcome reaches the
 * callback.
 */
#include "link_opener_gio/desktop_link_opener.hpp"

#include <gio/gio.h>

#include <cstdio>

namespace link_opener_gio {

std::expected<void, std::string> DesktopLinkOpener::launch(const std::string& address) {
    // GLib's own parser has the last word on what the launcher will see.
    GError* error = nullptr;
    if (!g_uri_is_valid(address.c_str(), G_URI_FLAGS_NONE, &error)) {
        std::string message = error != nullptr ? error->message : "not an address";
        // The text was copied into message, so the GError can be freed here.
        g_clear_error(&error);
        return std::unexpected(message);
    }
    g_app_info_launch_default_for_uri_async(
        address.c_str(), nullptr, nullptr,
        [](GObject*, GAsyncResult* result, gpointer) {
            GError* failure = nullptr;
            if (!g_app_info_launch_default_for_uri_finish(result, &failure)) {
                std::fprintf(stderr, "could not open the link: %s\n", failure != nullptr ? failure->message : "");
                g_clear_error(&failure);
            }
        },
        nullptr);
    return {};
}

}  // namespace link_opener_gio
