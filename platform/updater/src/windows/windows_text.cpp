/*
 * Converts between UTF-8 and UTF-16 and turns Windows error codes into readable text. Both
 * conversions refuse malformed input instead of putting replacement characters in its place, and
 * system_error_text falls back to the bare number when no message can be had.
 */
#include "updater/windows_text.hpp"

#include <windows.h>

#include <climits>

namespace updater {

std::expected<std::wstring, std::string> to_wide(std::string_view utf8) {
    // Answered here because the API treats a length of 0 as an error.
    if (utf8.empty()) return std::wstring();
    if (utf8.size() > INT_MAX) return std::unexpected(std::string("the text is too long for Windows"));
    const int size = static_cast<int>(utf8.size());
    // The first call only measures and the second fills the buffer. The length is passed
    // explicitly, so no terminating NUL is counted.
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0) return std::unexpected(std::string("the text is not UTF-8"));
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length);
    return wide;
}

std::expected<std::string, std::string> to_utf8(std::wstring_view utf16) {
    if (utf16.empty()) return std::string();
    if (utf16.size() > INT_MAX) return std::unexpected(std::string("the text is too long for Windows"));
    const int size = static_cast<int>(utf16.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    // A surrogate without its partner, which a Windows file name can contain, ends up here.
    if (length <= 0) return std::unexpected(std::string("the text is not valid UTF-16"));
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::string system_error_text(unsigned long code) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through the cast
    // pointer. On failure the length is 0, so the message is empty.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring_view message(text, length);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
        message.remove_suffix(1);
    }
    // Must come before LocalFree, since message only views that buffer.
    auto utf8 = to_utf8(message);
    if (text != nullptr) ::LocalFree(text);
    if (!utf8 || utf8->empty()) return "Windows error " + std::to_string(code);
    return *utf8;
}

}  // namespace updater
