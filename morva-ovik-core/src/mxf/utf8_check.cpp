/*
 * Checks bytes as UTF-8 one sequence at a time, returning a message for the first malformed or
 * cut-off sequence, or nothing when all are well formed, as for empty input.
 */
#include "mxf/utf8_check.hpp"

#include <fmt/format.h>

namespace ovik {

std::optional<std::string> utf8_error(std::string_view bytes) {
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    while (i < size) {
        const unsigned char lead = byte(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xbf;  // allowed range of the second byte
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            if (lead == 0xe0) low = 0xa0;       // overlong
            if (lead == 0xed) high = 0x9f;      // surrogates
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            if (lead == 0xf0) low = 0x90;       // overlong
            if (lead == 0xf4) high = 0x8f;      // past U+10FFFF
        } else {
            // Reached by a stray continuation byte and by leads that can begin no valid sequence:
            // 0xc0, 0xc1 and 0xf5 upwards.
            return fmt::format("invalid utf-8 sequence of 1 bytes from index {}", i);
        }
        // Count the bytes that do continue the sequence.
        std::size_t valid = 1;
        // Only the second byte has a narrowed range; later ones take the full continuation range.
        while (valid < length && i + valid < size) {
            const unsigned char next = byte(i + valid);
            const unsigned char min = valid == 1 ? low : 0x80;
            const unsigned char max = valid == 1 ? high : 0xbf;
            if (next < min || next > max) break;
            ++valid;
        }
        if (valid < length) {
            // Input that ends mid-sequence is told apart from a wrong byte: E2 82 at the end is
            // incomplete, while E2 82 41 is an invalid sequence of 2 bytes.
            if (i + valid == size) return fmt::format("incomplete utf-8 byte sequence from index {}", i);
            return fmt::format("invalid utf-8 sequence of {} bytes from index {}", valid, i);
        }
        i += length;
    }
    return std::nullopt;
}

}  // namespace ovik
