#pragma once

// Folder paths as the UTF-8 text stored in the project memory.

#include <string>
#include <string_view>

namespace ovik::memory_text {

// The bytes with each ill-formed sequence replaced by U+FFFD, one replacement per maximal
// subpart, as the Unicode standard recommends.
std::string lossy_utf8(std::string_view bytes);

}  // namespace ovik::memory_text
