#pragma once

// Text at the Windows API's edge, for the Windows build only: the API speaks UTF-16, our code UTF-8.
// Conversions refuse what the other side cannot hold (invalid UTF-8, unpaired surrogates) rather
// than replace it, since they carry paths.

#include <expected>
#include <string>
#include <string_view>

namespace updater {

std::expected<std::wstring, std::string> to_wide(std::string_view utf8);
std::expected<std::string, std::string> to_utf8(std::wstring_view utf16);

// The system's own text for an error code from GetLastError, without its closing line break.
std::string system_error_text(unsigned long code);

}  // namespace updater
