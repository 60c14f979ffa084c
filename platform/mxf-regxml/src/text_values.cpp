/*
 * Each append function turns the raw bytes of one value into text at the end of the caller's
 * string, keeping what it already holds. The two read functions gather bytes into an integer in
 * either byte order, and the rational, float and sign-extended forms are built on them. A
 * timestamp is a date and a time joined by "T", with their fields padded by append_padded. The
 * fixed-size forms do not check the length, so the caller must pass enough bytes.
 */
#include "text_values.hpp"

#include "smpte/identifiers.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace mxf_regxml::detail {
namespace {

// As "%0*ld" prints it, without the cost of a formatted print: times are written for every
// package, track and component.
void append_padded(std::string& out, long value, int width) {
    // A 64-bit value has at most 20 decimal digits. They are stored last digit first and copied
    // out in reverse.
    char digits[24];
    int count = 0;
    const bool negative = value < 0;
    // Subtracting as unsigned also gives the magnitude of the lowest long, whose plain negation
    // would overflow.
    unsigned long magnitude = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) out.push_back('-');
    // The sign counts towards the width, so -5 at width 4 becomes "-005". A number wider than the
    // width is written whole.
    for (int pad = count + (negative ? 1 : 0); pad < width; ++pad) out.push_back('0');
    while (count > 0) out.push_back(digits[--count]);
}

}  // namespace

// Uses at most the first eight bytes and gives 0 when there are none. The bytes 01 02 give 0x0102
// read big-endian and 0x0201 read little-endian.
std::uint64_t read_unsigned(Bytes bytes, bool little_endian) {
    std::uint64_t v = 0;
    const std::size_t n = bytes.size() > 8 ? 8 : bytes.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t b = little_endian ? bytes[n - 1 - i] : bytes[i];
        v = (v << 8) | b;
    }
    return v;
}

std::int64_t read_signed(Bytes bytes, bool little_endian) {
    const std::size_t n = bytes.size() > 8 ? 8 : bytes.size();
    std::uint64_t v = read_unsigned(bytes, little_endian);
    // Copies the sign bit into the unused high bytes: ff fe reads as 0xfffe, has bit 15 set and
    // becomes -2. Lengths 0 and 8 are left out because their shifts would be out of range, and
    // eight bytes need no extension.
    if (n > 0 && n < 8 && (v >> (n * 8 - 1)) & 1) v |= ~std::uint64_t{0} << (n * 8);
    return static_cast<std::int64_t>(v);
}

void append_hex(std::string& out, Bytes bytes) { smpte::append_hex(out, bytes); }

// The span has a fixed extent of 16, so `b` must hold at least that many bytes.
void append_auid(std::string& out, Bytes b) { smpte::append_auid_urn(out, std::span<const std::uint8_t, 16>(b.data(), 16)); }

void append_uuid(std::string& out, Bytes b) { smpte::append_uuid_urn(out, std::span<const std::uint8_t, 16>(b.data(), 16)); }

void append_umid(std::string& out, Bytes b) { smpte::append_umid_urn(out, std::span<const std::uint8_t, 32>(b.data(), 32)); }

// Both halves are signed and written as stored, without reducing the fraction or testing for a
// zero denominator.
void append_rational(std::string& out, Bytes b, bool little_endian) {
    out += std::to_string(read_signed(b.subspan(0, 4), little_endian));
    out.push_back('/');
    out += std::to_string(read_signed(b.subspan(4, 4), little_endian));
}

void append_date(std::string& out, Bytes b) {
    // The year is a signed big-endian number: 07 df gives 2015, and ff ff gives "-001".
    append_padded(out, static_cast<std::int16_t>((b[0] << 8) | b[1]), 4);
    out.push_back('-');
    append_padded(out, b[2], 2);
    out.push_back('-');
    append_padded(out, b[3], 2);
}

void append_time(std::string& out, Bytes b) {
    append_padded(out, b[0], 2);
    out.push_back(':');
    append_padded(out, b[1], 2);
    out.push_back(':');
    append_padded(out, b[2], 2);
    if (b[3] != 0) {
        out.push_back('.');
        // Padding keeps the place value of the fraction: a stored 2 is 8 ms and must read ".008",
        // not ".8".
        append_padded(out, long{b[3]} * 4, 3);
    }
    out.push_back('Z');
}

void append_timestamp(std::string& out, Bytes b) {
    append_date(out, b.subspan(0, 4));
    out.push_back('T');
    append_time(out, b.subspan(4, 4));
}

void append_float(std::string& out, Bytes b, bool little_endian) {
    // Stays zero, and is written as "0", when the length is not 2, 4 or 8.
    double value = 0;
    if (b.size() == 4) {
        const auto bits = static_cast<std::uint32_t>(read_unsigned(b, little_endian));
        float f;
        std::memcpy(&f, &bits, 4);
        value = f;
    } else if (b.size() == 8) {
        const std::uint64_t bits = read_unsigned(b, little_endian);
        std::memcpy(&value, &bits, 8);
    } else if (b.size() == 2) {
        const auto h = static_cast<std::uint16_t>(read_unsigned(b, little_endian));
        const int exponent = (h >> 10) & 0x1f;
        const int mantissa = h & 0x3ff;
        // Half precision by hand. Exponent 0 has no implied leading bit; otherwise 1024 restores
        // it and the bias of 15 plus the 10 mantissa bits make 25. So 0x3c00 has exponent 15 and
        // gives 1024 * 2^-10 = 1.
        if (exponent == 0) value = std::ldexp(mantissa, -24);
        else if (exponent == 31) value = mantissa ? NAN : INFINITY;
        else value = std::ldexp(mantissa + 1024, exponent - 25);
        // The sign is applied last, so it also reaches zero and infinity.
        if (h & 0x8000) value = -value;
    }
    // These take the XML Schema spellings, which differ from what printf writes.
    if (std::isnan(value)) {
        out += "NaN";
    } else if (std::isinf(value)) {
        out += value > 0 ? "INF" : "-INF";
    } else {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.9g", value);
        out += buffer;
    }
}

void append_utf16(std::string& out, Bytes b, bool little_endian) {
    // An odd last byte is ignored.
    const std::size_t units = b.size() / 2;
    auto unit = [&](std::size_t i) -> std::uint32_t {
        return little_endian ? (b[2 * i + 1] << 8) | b[2 * i] : (b[2 * i] << 8) | b[2 * i + 1];
    };
    // Every unit takes at most three bytes of UTF-8 (a surrogate pair takes four for two units).
    const std::size_t start = out.size();
    out.resize(start + units * 3);
    char* d = out.data() + start;
    auto put = [&d](std::uint32_t c) {
        if (c < 0x80) {
            *d++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *d++ = static_cast<char>(0xc0 | (c >> 6));
            *d++ = static_cast<char>(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            *d++ = static_cast<char>(0xe0 | (c >> 12));
            *d++ = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            *d++ = static_cast<char>(0x80 | (c & 0x3f));
        } else {
            *d++ = static_cast<char>(0xf0 | (c >> 18));
            *d++ = static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            *d++ = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            *d++ = static_cast<char>(0x80 | (c & 0x3f));
        }
    };
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint32_t u = unit(i);
        if (u == 0) break;
        if (u >= 0xd800 && u <= 0xdbff) {
            if (i + 1 < units) {
                const std::uint32_t low = unit(i + 1);
                if (low >= 0xdc00 && low <= 0xdfff) {
                    // Each half of a pair carries ten bits: d83d de00 gives 0x10000 + 0xf400 +
                    // 0x200 = 0x1f600. The extra increment then skips the low half.
                    put(0x10000 + ((u - 0xd800) << 10) + (low - 0xdc00));
                    ++i;
                    continue;
                }
            }
            // Only the high surrogate is consumed here; the unit after it is examined afresh in
            // the next round.
            put(0xfffd);
        } else if (u >= 0xdc00 && u <= 0xdfff) {
            put(0xfffd);
        } else {
            put(u);
        }
    }
    // Cuts off the part of the worst-case reservation that was not filled.
    out.resize(static_cast<std::size_t>(d - out.data()));
}

void append_8bit(std::string& out, Bytes b) {
    for (std::uint8_t c : b) {
        if (c == 0) return;
        out.push_back(static_cast<char>(c));
    }
}

}  // namespace mxf_regxml::detail
