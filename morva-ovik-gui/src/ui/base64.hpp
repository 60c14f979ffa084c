#pragma once

#include <string>
#include <string_view>

namespace ovik::ui {

// Standard Base64 (RFC 4648 alphabet, "=" padding).
std::string base64(std::string_view bytes);

}  // namespace ovik::ui
