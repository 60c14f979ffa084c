#pragma once

// Text crossing into the view is valid UTF-8: each invalid sequence becomes U+FFFD, by the rule the
// core uses for its own messages, so a file name that is not valid Unicode is shown as the core
// shows it, never lost with its render.

#include <string>
#include <string_view>

#include "unicode_text/utf8.hpp"

namespace web_view {

inline std::string view_text(std::string_view bytes) { return unicode_text::lossy_utf8(bytes); }

}  // namespace web_view
