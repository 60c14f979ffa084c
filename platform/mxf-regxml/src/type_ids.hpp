#pragma once

// The types of the Types register whose RegXML form is special, recognised by their labels.

#include <cstdint>

#include "smpte/identifiers.hpp"

namespace mxf_regxml::detail {

// True when `id` is the Types register label 06.0e.2b.34.01.04.01.vv.b8.b9.b10.b11.00.00.00.00.
inline bool is_type(const smpte::UL& id, std::uint8_t b8, std::uint8_t b9, std::uint8_t b10, std::uint8_t b11) {
    const auto& b = id.bytes;
    return b[0] == 0x06 && b[1] == 0x0e && b[2] == 0x2b && b[3] == 0x34 && b[4] == 0x01 && b[5] == 0x04 &&
           b[6] == 0x01 && b[8] == b8 && b[9] == b9 && b[10] == b10 && b[11] == b11 && b[12] == 0 && b[13] == 0 &&
           b[14] == 0 && b[15] == 0;
}

enum class Special { None, Auid, Uuid, PackageId, Rational, TimeStamp, Date, Time, Version, Float, Utf16Char, UInt8 };

inline Special special_type(const smpte::UL& id) {
    const auto& b = id.bytes;
    if (b[0] != 0x06 || b[1] != 0x0e || b[2] != 0x2b || b[3] != 0x34 || b[4] != 0x01 || b[5] != 0x04 || b[6] != 0x01 ||
        b[12] != 0 || b[13] != 0 || b[14] != 0 || b[15] != 0) {
        return Special::None;
    }
    switch ((std::uint32_t{b[8]} << 24) | (std::uint32_t{b[9]} << 16) | (std::uint32_t{b[10]} << 8) | b[11]) {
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
    const auto& b = id.bytes;
    return b[0] == 0x06 && b[1] == 0x0e && b[2] == 0x2b && b[3] == 0x34 && b[4] == 0x01 && b[5] == 0x01 &&
           b[6] == 0x01 && b[8] == 0x03 && b[9] == 0x01 && b[10] == 0x02 && b[11] == 0x01 && b[12] == 0x02 &&
           b[13] == 0 && b[14] == 0 && b[15] == 0;
}

// The generation and product identifiers (06.0e.2b.34.01.01.01.vv.05.20.07.01.{01,07,08}.00.00.00):
// the registers type them as AUIDs, but MXF defines and stores them as plain UUIDs.
inline bool is_uuid_valued_element(const smpte::UL& id) {
    const auto& b = id.bytes;
    return b[0] == 0x06 && b[1] == 0x0e && b[2] == 0x2b && b[3] == 0x34 && b[4] == 0x01 && b[5] == 0x01 &&
           b[6] == 0x01 && b[8] == 0x05 && b[9] == 0x20 && b[10] == 0x07 && b[11] == 0x01 &&
           (b[12] == 0x01 || b[12] == 0x07 || b[12] == 0x08) && b[13] == 0 && b[14] == 0 && b[15] == 0;
}

}  // namespace mxf_regxml::detail
