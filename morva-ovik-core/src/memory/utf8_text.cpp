#include "memory/utf8_text.hpp"

#include <cstddef>
#include <cstdint>

namespace ovik::memory_text {
namespace {

// The length of the well-formed sequence at `at`, or 0 with `subpart` set to the number of
// bytes of its maximal ill-formed subpart (at least 1).
std::size_t sequence_at(std::string_view s, std::size_t at, std::size_t& subpart) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const std::uint8_t lead = byte(at);
    subpart = 1;
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (at + k >= s.size()) return 0;
        const std::uint8_t b = byte(at + k);
        const bool fits = k == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
        if (!fits) return 0;
        subpart = k + 1;
    }
    return length;
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0, subpart = 0;
    while (at < bytes.size()) {
        const std::size_t length = sequence_at(bytes, at, subpart);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            at += subpart;
        } else {
            out.append(bytes.substr(at, length));
            at += length;
        }
    }
    return out;
}

}  // namespace ovik::memory_text
