#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace smpte {

// A 16-byte SMPTE universal label (ST 298) or any other 16-byte identifier, in the byte order in
// which MXF stores a UL.
struct UL {
    std::array<std::uint8_t, 16> bytes{};

    auto operator<=>(const UL&) const = default;

    // Reads "urn:smpte:ul:" followed by four dot-separated groups of eight hexadecimal digits
    // (either case). Anything else gives nothing.
    static std::optional<UL> from_urn(std::string_view text) noexcept;

    // "urn:smpte:ul:060e2b34.04010101.0d010201.01010100": lower-case digits, groups of eight.
    std::string to_urn() const;

    // True when the first four bytes are the SMPTE prefix 06 0e 2b 34.
    bool is_smpte() const noexcept;
};

// "urn:uuid:" followed by the canonical 8-4-4-4-12 lower-case form of the sixteen bytes, in order.
std::string uuid_urn(const std::array<std::uint8_t, 16>& bytes);

// An AUID as MXF stores it: a UL when its first byte has the high bit clear (a UL in its own byte
// order), else a UUID stored with its two 8-byte halves swapped. Written as the matching URN.
std::string auid_urn(const std::array<std::uint8_t, 16>& bytes);

// "urn:smpte:umid:" followed by eight dot-separated groups of eight lower-case hexadecimal digits.
std::string umid_urn(const std::array<std::uint8_t, 32>& bytes);

// The same texts appended to `out`, for writers that build one large text.
void append_hex(std::string& out, std::span<const std::uint8_t> bytes);  // lower-case digits, no separators
void append_ul_urn(std::string& out, std::span<const std::uint8_t, 16> bytes);
void append_uuid_urn(std::string& out, std::span<const std::uint8_t, 16> bytes);
void append_auid_urn(std::string& out, std::span<const std::uint8_t, 16> bytes);
void append_umid_urn(std::string& out, std::span<const std::uint8_t, 32> bytes);

}  // namespace smpte
