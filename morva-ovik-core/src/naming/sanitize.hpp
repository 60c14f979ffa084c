#pragma once

#include <string>
#include <string_view>

namespace ovik {

// Replaces what no Windows file name may hold: ":", "/" and "\" become "-"; "*", "?", "<", ">",
// "|" and the control characters U+0000 to U+001F become "_"; a double quote becomes an
// apostrophe. Nothing else changes; nothing is removed.
std::string sanitize_file_name(std::string_view text);

}  // namespace ovik
