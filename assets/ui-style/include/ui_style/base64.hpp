#pragma once

#include <string>
#include <string_view>

namespace ui_style {

// Standard Base64 (RFC 4648 section 4: the A-Z a-z 0-9 + / alphabet, "=" padding, no line
// breaks) of any bytes.
std::string base64_encode(std::string_view bytes);

}  // namespace ui_style
