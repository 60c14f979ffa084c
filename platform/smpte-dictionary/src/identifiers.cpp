#include "smpte/identifiers.hpp"


namespace smpte {
namespace {

int hex_value(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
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

void append_hex(std::string& out, std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    const std::size_t start = out.size();
    out.resize(start + 2 * bytes.size());
    char* d = out.data() + start;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        d[2 * i] = digits[bytes[i] >> 4];
        d[2 * i + 1] = digits[bytes[i] & 0x0f];
    }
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
    out += "urn:smpte:ul:";
    for (int group = 0; group < 4; ++group) {
        if (group > 0) out.push_back('.');
        append_hex(out, bytes.subspan(group * 4, 4));
    }
}

void append_uuid_urn(std::string& out, std::span<const std::uint8_t, 16> bytes) {
    out += "urn:uuid:";
    append_hex(out, bytes.subspan(0, 4));
    out.push_back('-');
    append_hex(out, bytes.subspan(4, 2));
    out.push_back('-');
    append_hex(out, bytes.subspan(6, 2));
    out.push_back('-');
    append_hex(out, bytes.subspan(8, 2));
    out.push_back('-');
    append_hex(out, bytes.subspan(10, 6));
}

void append_auid_urn(std::string& out, std::span<const std::uint8_t, 16> bytes) {
    // A label in its own order has the high bit of its first byte clear; otherwise the AUID is a UUID
    // stored with its two 8-byte halves swapped.
    if ((bytes[0] & 0x80) == 0) {
        append_ul_urn(out, bytes);
        return;
    }
    std::array<std::uint8_t, 16> swapped{};
    for (int i = 0; i < 8; ++i) {
        swapped[i] = bytes[8 + i];
        swapped[8 + i] = bytes[i];
    }
    append_uuid_urn(out, swapped);
}

void append_umid_urn(std::string& out, std::span<const std::uint8_t, 32> bytes) {
    out += "urn:smpte:umid:";
    for (int group = 0; group < 8; ++group) {
        if (group > 0) out.push_back('.');
        append_hex(out, bytes.subspan(group * 4, 4));
    }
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
