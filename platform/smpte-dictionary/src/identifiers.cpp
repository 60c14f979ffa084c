#include "smpte/identifiers.hpp"

#include <cstdio>

namespace smpte {
namespace {

int hex_value(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void append_hex(std::string& out, const std::uint8_t* bytes, std::size_t count) {
    static constexpr char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0f]);
    }
}

}  // namespace

std::optional<UL> UL::from_urn(std::string_view text) noexcept {
    constexpr std::string_view prefix = "urn:smpte:ul:";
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

std::string UL::to_urn() const {
    std::string out = "urn:smpte:ul:";
    for (int group = 0; group < 4; ++group) {
        if (group > 0) out.push_back('.');
        append_hex(out, bytes.data() + group * 4, 4);
    }
    return out;
}

bool UL::is_smpte() const noexcept {
    return bytes[0] == 0x06 && bytes[1] == 0x0e && bytes[2] == 0x2b && bytes[3] == 0x34;
}

std::string uuid_urn(const std::array<std::uint8_t, 16>& bytes) {
    std::string out = "urn:uuid:";
    append_hex(out, bytes.data(), 4);
    out.push_back('-');
    append_hex(out, bytes.data() + 4, 2);
    out.push_back('-');
    append_hex(out, bytes.data() + 6, 2);
    out.push_back('-');
    append_hex(out, bytes.data() + 8, 2);
    out.push_back('-');
    append_hex(out, bytes.data() + 10, 6);
    return out;
}

std::string auid_urn(const std::array<std::uint8_t, 16>& bytes) {
    if ((bytes[0] & 0x80) == 0) return UL{bytes}.to_urn();
    std::array<std::uint8_t, 16> swapped{};
    for (int i = 0; i < 8; ++i) {
        swapped[i] = bytes[8 + i];
        swapped[8 + i] = bytes[i];
    }
    return uuid_urn(swapped);
}

std::string umid_urn(const std::array<std::uint8_t, 32>& bytes) {
    std::string out = "urn:smpte:umid:";
    for (int group = 0; group < 8; ++group) {
        if (group > 0) out.push_back('.');
        append_hex(out, bytes.data() + group * 4, 4);
    }
    return out;
}

}  // namespace smpte
