#pragma once

// Text crossing into the view is valid UTF-8: each invalid sequence becomes U+FFFD, so a file name
// that is not valid Unicode is shown, never lost with its render.

#include <string>
#include <string_view>

namespace web_view {

bool is_valid_utf8(std::string_view bytes);
std::string view_text(std::string_view bytes);

}  // namespace web_view
