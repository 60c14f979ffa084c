#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ovik {

// Why the bytes are no valid UTF-8 ("invalid utf-8 sequence of 1 bytes from index 5"), or nothing
// when they are. Overlong forms, surrogates and values past U+10FFFF are invalid.
std::optional<std::string> utf8_error(std::string_view bytes);

}  // namespace ovik
