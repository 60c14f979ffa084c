/*
 * Converts 16-byte labels and UUIDs and 32-byte package identifiers to URN text, and reads label
 * URNs back. All URN writing ends in `append_grouped`, which grows the output once and fills it
 * through `put_hex`, so the append functions can build a longer text in one string. The functions
 * that return a string start from an empty one and call the matching append function.
 */
#include "smpte/identifiers.hpp"

#include <algorithm>
#include <array>

namespace smpte {
namespace {

// Gives 0 to 15 for a digit of either case and -1 for any other character, so callers must test
// the sign before combining two digits.
int hex_value(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr char hex_digits[] = "0123456789abcdef";

// The caller must already have made room for 2 * count characters. The returned pointer is just
// past the last digit, which is where the next group continues.
char* put_hex(char* d, const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        *d++ = hex_digits[bytes[i] >> 4];
        *d++ = hex_digits[bytes[i] & 0x0f];
    }
    return d;
}

// Appends `prefix` and then the bytes in hex, in groups of the given sizes with `separator` between
// them, sized once: every label and package identifier of a header is written this way.
template <std::size_t Groups>
void append_grouped(std::string& out, std::string_view prefix, const std::uint8_t* bytes,
                    const std::array<std::size_t, Groups>& sizes, char separator) {
    std::size_t total = 0;
    for (const std::size_t size : sizes) total += size;
    const std::size_t start = out.size();
    // Groups - 1 separators stand between the groups: a label takes 13 + 32 + 3 = 48 characters.
    out.resize(start + prefix.size() + 2 * total + Groups - 1);
    char* d = out.data() + start;
    d = std::copy(prefix.begin(), prefix.end(), d);
    for (std::size_t group = 0; group < Groups; ++group) {
        if (group > 0) *d++ = separator;
        d = put_hex(d, bytes, sizes[group]);
        bytes += sizes[group];
    }
}

}  // namespace

std::optional<UL> UL::from_urn(std::string_view text) noexcept {
    constexpr std::string_view prefix = "urn:smpte:ul:";
    // 35 is 32 hex digits plus 3 dots. This exact length check keeps every index in the loops
    // below within the text.
    if (text.size() != prefix.size() + 35 || text.substr(0, prefix.size()) != prefix) return std::nullopt;
    text.remove_prefix(prefix.size());
    UL ul;
    std::size_t pos = 0;
    for (int group = 0; group < 4; ++group) {
        if (group > 0) {
            if (text[pos] != '.') return std::nullopt;
            ++pos;
        }
        for (int i = 0; i < 4; ++i) {
            const int hi = hex_value(text[pos]);
            const int lo = hex_value(text[pos + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            ul.bytes[group * 4 + i] = static_cast<std::uint8_t>(hi * 16 + lo);
            pos += 2;
        }
    }
    return ul;
}

void append_hex(std::string& out, std::span<const std::uint8_t> bytes) {
    const std::size_t start = out.size();
    out.resize(start + 2 * bytes.size());
    put_hex(out.data() + start, bytes.data(), bytes.size());
}

std::string UL::to_urn() const {
    std::string out;
    append_ul_urn(out, bytes);
    return out;
}

bool UL::is_smpte() const noexcept {
    return bytes[0] == 0x06 && bytes[1] == 0x0e && bytes[2] == 0x2b && bytes[3] == 0x34;
}

void append_ul_urn(std::string& out, std::span<const std::uint8_t, 16> bytes) {
    append_grouped<4>(out, "urn:smpte:ul:", bytes.data(), {4, 4, 4, 4}, '.');
}

void append_uuid_urn(std::string& out, std::span<const std::uint8_t, 16> bytes) {
    // Byte groups of 4, 2, 2, 2 and 6 give the usual UUID form of 8-4-4-4-12 digits.
    append_grouped<5>(out, "urn:uuid:", bytes.data(), {4, 2, 2, 2, 6}, '-');
}

void append_auid_urn(std::string& out, std::span<const std::uint8_t, 16> bytes) {
    // A label in its own order has the high bit of its first byte clear; otherwise the AUID is a UUID
    // stored with its two 8-byte halves swapped.
    if ((bytes[0] & 0x80) == 0) {
        append_ul_urn(out, bytes);
        return;
    }
    // Swapping the halves puts stored byte 8 first and stored byte 0 ninth; a second swap would
    // restore the stored order.
    std::array<std::uint8_t, 16> swapped{};
    for (int i = 0; i < 8; ++i) {
        swapped[i] = bytes[8 + i];
        swapped[8 + i] = bytes[i];
    }
    append_uuid_urn(out, swapped);
}

void append_umid_urn(std::string& out, std::span<const std::uint8_t, 32> bytes) {
    append_grouped<8>(out, "urn:smpte:umid:", bytes.data(), {4, 4, 4, 4, 4, 4, 4, 4}, '.');
}

std::string uuid_urn(const std::array<std::uint8_t, 16>& bytes) {
    std::string out;
    append_uuid_urn(out, bytes);
    return out;
}

std::string auid_urn(const std::array<std::uint8_t, 16>& bytes) {
    std::string out;
    append_auid_urn(out, bytes);
    return out;
}

std::string umid_urn(const std::array<std::uint8_t, 32>& bytes) {
    std::string out;
    append_umid_urn(out, bytes);
    return out;
}

}  // namespace smpte
