#pragma once

// Recognising the KLV keys that matter when walking the header partition. Version bytes (byte 7) are
// never compared.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace mxf_regxml::detail {

inline bool smpte_prefix(const std::uint8_t* k) { return k[0] == 0x06 && k[1] == 0x0e && k[2] == 0x2b && k[3] == 0x34; }

// A partition pack of any kind (header, body or footer).
inline bool is_partition_pack(const std::uint8_t* k) {
    return smpte_prefix(k) && k[4] == 0x02 && k[5] == 0x05 && k[6] == 0x01 && k[8] == 0x0d && k[9] == 0x01 &&
           k[10] == 0x02 && k[11] == 0x01 && k[12] == 0x01 && k[13] >= 0x02 && k[13] <= 0x04;
}

inline bool is_header_partition_pack(const std::uint8_t* k) {
    return is_partition_pack(k) && k[13] == 0x02 && k[14] >= 0x01 && k[14] <= 0x04;
}

inline bool is_primer_pack(const std::uint8_t* k) {
    static constexpr std::uint8_t tail[] = {0x0d, 0x01, 0x02, 0x01, 0x01, 0x05, 0x01};
    return smpte_prefix(k) && k[4] == 0x02 && k[5] == 0x05 && std::memcmp(k + 8, tail, sizeof tail) == 0;
}

inline bool is_fill(const std::uint8_t* k) {
    static constexpr std::uint8_t tail[] = {0x03, 0x01, 0x02, 0x10, 0x01};
    return smpte_prefix(k) && k[4] == 0x01 && std::memcmp(k + 8, tail, sizeof tail) == 0;
}

inline bool is_index_table_segment(const std::uint8_t* k) {
    static constexpr std::uint8_t tail[] = {0x0d, 0x01, 0x02, 0x01, 0x01, 0x10, 0x01};
    return smpte_prefix(k) && k[4] == 0x02 && std::memcmp(k + 8, tail, sizeof tail) == 0;
}

inline bool is_random_index_pack(const std::uint8_t* k) {
    static constexpr std::uint8_t tail[] = {0x0d, 0x01, 0x02, 0x01, 0x01, 0x11, 0x01};
    return smpte_prefix(k) && k[4] == 0x02 && std::memcmp(k + 8, tail, sizeof tail) == 0;
}

inline bool is_essence_element(const std::uint8_t* k) {
    return smpte_prefix(k) && k[8] == 0x0d && k[9] == 0x01 && k[10] == 0x03 && k[11] == 0x01;
}

// A local set coded with 2-byte tags and 2-byte lengths.
inline bool is_local_set(const std::uint8_t* k) { return smpte_prefix(k) && k[4] == 0x02 && k[5] == 0x53; }

namespace key_words {
// Eight bytes of a key as one word in the machine's byte order, for the keys asked of every packet.
constexpr std::uint64_t word(std::array<std::uint8_t, 8> bytes) { return std::bit_cast<std::uint64_t>(bytes); }
inline std::uint64_t load(const std::uint8_t* k) {
    std::uint64_t w;
    std::memcpy(&w, k, 8);
    return w;
}
constexpr std::uint64_t local_set_mask = word({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00});
constexpr std::uint64_t local_set = word({0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x00, 0x00});
constexpr std::uint64_t preface_tail = word({0x0d, 0x01, 0x01, 0x01, 0x01, 0x01, 0x2f, 0x00});
}  // namespace key_words

// is_local_set(k) && k[10] == 0x01, asked of every packet of a header.
inline bool is_header_metadata_set(const std::uint8_t* k) {
    return (key_words::load(k) & key_words::local_set_mask) == key_words::local_set && k[10] == 0x01;
}

inline bool is_preface(const std::uint8_t* k) {
    return (key_words::load(k) & key_words::local_set_mask) == key_words::local_set &&
           key_words::load(k + 8) == key_words::preface_tail;
}

inline std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
inline std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
inline std::uint64_t be64(const std::uint8_t* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return std::endian::native == std::endian::big ? w : std::byteswap(w);
}

}  // namespace mxf_regxml::detail
