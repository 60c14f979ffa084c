#pragma once

// Text forms of the leaf values of RegXML: numbers, identifiers, times, strings.

#include <cstdint>
#include <span>
#include <string>

namespace mxf_regxml::detail {

using Bytes = std::span<const std::uint8_t>;

std::uint64_t read_unsigned(Bytes bytes, bool little_endian);
std::int64_t read_signed(Bytes bytes, bool little_endian);

void append_hex(std::string& out, Bytes bytes);
void append_auid(std::string& out, Bytes bytes16);
void append_uuid(std::string& out, Bytes bytes16);
void append_umid(std::string& out, Bytes bytes32);
void append_rational(std::string& out, Bytes bytes8, bool little_endian);
// "2015-05-05T09:01:04.808Z"; the fraction (stored in units of 4 ms) is left out when it is zero.
void append_timestamp(std::string& out, Bytes bytes8);
void append_date(std::string& out, Bytes bytes4);
void append_time(std::string& out, Bytes bytes4);
void append_float(std::string& out, Bytes bytes, bool little_endian);

// UTF-16 text up to the first NUL, as UTF-8; unpaired surrogates become U+FFFD.
void append_utf16(std::string& out, Bytes bytes, bool little_endian);
// 8-bit text up to the first NUL (the XML writer replaces what is not UTF-8).
void append_8bit(std::string& out, Bytes bytes);

}  // namespace mxf_regxml::detail
