#include "text/utf8.hpp"

#include <cstdint>
#include <cstring>

#include <fmt/format.h>

namespace ovik {
namespace {

// One character read at an offset. Well-formed (RFC 3629: no overlongs, no surrogates, nothing
// beyond U+10FFFF): its length and value. Ill-formed: length 0, and `subpart` the number of bytes of
// the maximal ill-formed subpart there (at least 1), which a lossy reading replaces as one;
// `cut_short` when that subpart is a good start that the end of the text interrupts.
struct Decoded {
    std::size_t length = 0;
    char32_t value = 0;
    std::size_t subpart = 0;
    bool cut_short = false;
};

Decoded decode(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) return {};
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[offset + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {1, lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    unsigned char low = 0x80;  // the allowed range of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {0, 0, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (offset + i >= text.size()) return {0, 0, i, true};
        const unsigned char next = byte(i);
        const unsigned char min = i == 1 ? low : 0x80;
        const unsigned char max = i == 1 ? high : 0xBF;
        if (next < min || next > max) return {0, 0, i};
        value = (value << 6) | (next & 0x3F);
    }
    return {length, value, length};
}

// Byte length of the Unicode white space character at the start of `text`, or 0.
std::size_t leading_space_length(std::string_view text) {
    if (text.empty()) return 0;
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = b(0);
    if ((c >= 0x09 && c <= 0x0d) || c == 0x20) return 1;
    if (c == 0xc2 && text.size() >= 2 && (b(1) == 0x85 || b(1) == 0xa0)) return 2;
    if (text.size() < 3) return 0;
    if (c == 0xe1 && b(1) == 0x9a && b(2) == 0x80) return 3;  // U+1680
    if (c == 0xe2 && b(1) == 0x80) {
        const unsigned char d = b(2);
        if ((d >= 0x80 && d <= 0x8a) || d == 0xa8 || d == 0xa9 || d == 0xaf) return 3;  // U+2000-200A, 2028, 2029, 202F
    }
    if (c == 0xe2 && b(1) == 0x81 && b(2) == 0x9f) return 3;  // U+205F
    if (c == 0xe3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
    return 0;
}

// Byte length of the Unicode white space character at the end of `text`, or 0.
std::size_t trailing_space_length(std::string_view text) {
    for (std::size_t length = 1; length <= 3 && length <= text.size(); ++length) {
        if (leading_space_length(text.substr(text.size() - length)) == length) return length;
    }
    return 0;
}

}  // namespace

std::string encode_utf8(char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::size_t utf8_char_length(std::string_view text, std::size_t offset) { return decode(text, offset).length; }

bool is_valid_utf8(std::string_view text) {
    std::size_t offset = 0;
    while (offset < text.size()) {
        // Histories and paths are mostly ASCII: step over it without decoding, eight bytes at a time
        // where it can (a history file is checked whole as it is read: history_read_bench).
        if (std::uint64_t word = 0; offset + sizeof word <= text.size()) {
            std::memcpy(&word, text.data() + offset, sizeof word);
            if ((word & 0x8080808080808080u) == 0) {
                offset += sizeof word;
                continue;
            }
        }
        if (static_cast<unsigned char>(text[offset]) < 0x80) {
            ++offset;
            continue;
        }
        const std::size_t length = decode(text, offset).length;
        if (length == 0) return false;
        offset += length;
    }
    return true;
}

std::optional<std::string> utf8_error(std::string_view bytes) {
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        const Decoded decoded = decode(bytes, offset);
        if (decoded.length == 0) {
            if (decoded.cut_short) return fmt::format("incomplete utf-8 byte sequence from index {}", offset);
            return fmt::format("invalid utf-8 sequence of {} bytes from index {}", decoded.subpart, offset);
        }
        offset += decoded.length;
    }
    return std::nullopt;
}

std::optional<char32_t> single_character(std::string_view text) {
    const Decoded decoded = decode(text, 0);
    if (decoded.length == 0 || decoded.length != text.size()) return std::nullopt;
    return decoded.value;
}

bool is_unicode_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::string_view trim_unicode(std::string_view text) {
    // Every white space character starts with a lead byte, so one found at either end is a whole
    // character whatever bytes stand beside it.
    while (const std::size_t n = leading_space_length(text)) text.remove_prefix(n);
    while (const std::size_t n = trailing_space_length(text)) text.remove_suffix(n);
    return text;
}

std::string_view drop_front_characters(std::string_view text, std::size_t count) {
    std::size_t offset = 0;
    for (std::size_t i = 0; i < count && offset < text.size(); ++i) {
        const std::size_t length = decode(text, offset).length;
        offset += length == 0 ? 1 : length;
    }
    return text.substr(offset);
}

std::string_view drop_back_characters(std::string_view text, std::size_t count) {
    if (count == 0) return text;
    // Character starts, found walking forward so that malformed bytes count the same both ways.
    std::size_t characters = 0;
    for (std::size_t offset = 0; offset < text.size(); ++characters) {
        const std::size_t length = decode(text, offset).length;
        offset += length == 0 ? 1 : length;
    }
    if (count >= characters) return text.substr(0, 0);
    std::size_t keep = characters - count;
    std::size_t offset = 0;
    for (std::size_t i = 0; i < keep; ++i) {
        const std::size_t length = decode(text, offset).length;
        offset += length == 0 ? 1 : length;
    }
    return text.substr(0, offset);
}

std::string lossy_utf8(std::string_view bytes) {
    // Nearly every text is valid already, and checking is far cheaper than decoding into a copy
    // (the Analysis column shows ten thousand names at a time).
    if (is_valid_utf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        const Decoded decoded = decode(bytes, at);
        if (decoded.length == 0) {
            out += "\xEF\xBF\xBD";
            at += decoded.subpart;
        } else {
            out.append(bytes.substr(at, decoded.length));
            at += decoded.length;
        }
    }
    return out;
}

}  // namespace ovik
