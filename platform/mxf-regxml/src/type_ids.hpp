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
    if (is_type(id, 0x01, 0x03, 0x01, 0x00)) return Special::Auid;
    if (is_type(id, 0x01, 0x03, 0x03, 0x00)) return Special::Uuid;
    if (is_type(id, 0x01, 0x03, 0x02, 0x00)) return Special::PackageId;
    if (is_type(id, 0x03, 0x01, 0x01, 0x00)) return Special::Rational;
    if (is_type(id, 0x03, 0x01, 0x07, 0x00)) return Special::TimeStamp;
    if (is_type(id, 0x03, 0x01, 0x05, 0x00)) return Special::Date;
    if (is_type(id, 0x03, 0x01, 0x06, 0x00)) return Special::Time;
    if (is_type(id, 0x03, 0x01, 0x03, 0x00)) return Special::Version;
    if (is_type(id, 0x01, 0x02, 0x01, 0x00) || is_type(id, 0x01, 0x02, 0x03, 0x00) ||
        is_type(id, 0x01, 0x02, 0x04, 0x00) || is_type(id, 0x01, 0x02, 0x05, 0x00)) {
        return Special::Float;
    }
    if (is_type(id, 0x01, 0x10, 0x01, 0x00)) return Special::Utf16Char;
    if (is_type(id, 0x01, 0x01, 0x01, 0x00)) return Special::UInt8;
    return Special::None;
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
