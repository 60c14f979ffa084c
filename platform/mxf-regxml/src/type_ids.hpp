#pragma once

// The types of the Types register whose RegXML form is special, recognised by their labels.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "smpte/identifiers.hpp"

namespace mxf_regxml::detail {

// Labels are compared a word at a time, their version byte (byte 7) masked out: every value of a
// header asks what its type is.
namespace label_words {

inline std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline std::uint32_t load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Bytes 0 to 6 of a label as load64 reads them, byte 7 left out.
constexpr std::uint64_t head(std::uint8_t b4, std::uint8_t b5, std::uint8_t b6) {
    return std::bit_cast<std::uint64_t>(std::array<std::uint8_t, 8>{0x06, 0x0e, 0x2b, 0x34, b4, b5, b6, 0x00});
}
inline constexpr std::uint64_t without_version =
    std::bit_cast<std::uint64_t>(std::array<std::uint8_t, 8>{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00});

inline bool has_head(const smpte::UL& id, std::uint64_t wanted) {
    return (load64(id.bytes.data()) & without_version) == wanted;
}

// Bytes 8 to 11 as a number read big-endian, and whether bytes 12 to 15 are zero.
inline std::uint32_t middle(const smpte::UL& id) {
    const auto& b = id.bytes;
    return std::uint32_t{b[8]} << 24 | std::uint32_t{b[9]} << 16 | std::uint32_t{b[10]} << 8 | b[11];
}
inline std::uint32_t tail(const smpte::UL& id) { return load32(id.bytes.data() + 12); }

}  // namespace label_words

// True when `id` is the Types register label 06.0e.2b.34.01.04.01.vv.b8.b9.b10.b11.00.00.00.00.
inline bool is_type(const smpte::UL& id, std::uint8_t b8, std::uint8_t b9, std::uint8_t b10, std::uint8_t b11) {
    using namespace label_words;
    return has_head(id, head(0x01, 0x04, 0x01)) && tail(id) == 0 &&
           middle(id) == (std::uint32_t{b8} << 24 | std::uint32_t{b9} << 16 | std::uint32_t{b10} << 8 | b11);
}

enum class Special { None, Auid, Uuid, PackageId, Rational, TimeStamp, Date, Time, Version, Float, Utf16Char, UInt8 };

inline Special special_type(const smpte::UL& id) {
    using namespace label_words;
    if (!has_head(id, head(0x01, 0x04, 0x01)) || tail(id) != 0) return Special::None;
    switch (middle(id)) {
        case 0x01030100: return Special::Auid;
        case 0x01030300: return Special::Uuid;
        case 0x01030200: return Special::PackageId;
        case 0x03010100: return Special::Rational;
        case 0x03010700: return Special::TimeStamp;
        case 0x03010500: return Special::Date;
        case 0x03010600: return Special::Time;
        case 0x03010300: return Special::Version;
        case 0x01020100:
        case 0x01020300:
        case 0x01020400:
        case 0x01020500: return Special::Float;
        case 0x01100100: return Special::Utf16Char;
        case 0x01010100: return Special::UInt8;
        default: return Special::None;
    }
}

// The ByteOrder property (06.0e.2b.34.01.01.01.vv.03.01.02.01.02.00.00.00), written by name.
inline bool is_byte_order_element(const smpte::UL& id) {
    using namespace label_words;
    return has_head(id, head(0x01, 0x01, 0x01)) && middle(id) == 0x03010201 && id.bytes[12] == 0x02 &&
           id.bytes[13] == 0 && id.bytes[14] == 0 && id.bytes[15] == 0;
}

// The generation and product identifiers (06.0e.2b.34.01.01.01.vv.05.20.07.01.{01,07,08}.00.00.00):
// the registers type them as AUIDs, but MXF defines and stores them as plain UUIDs.
inline bool is_uuid_valued_element(const smpte::UL& id) {
    using namespace label_words;
    const auto& b = id.bytes;
    return has_head(id, head(0x01, 0x01, 0x01)) && middle(id) == 0x05200701 &&
           (b[12] == 0x01 || b[12] == 0x07 || b[12] == 0x08) && b[13] == 0 && b[14] == 0 && b[15] == 0;
}

}  // namespace mxf_regxml::detail
