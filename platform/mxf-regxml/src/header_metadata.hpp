#pragma once

// The header metadata of an MXF file as it is stored: the primer pack's local tags and the local sets
// between the header partition pack and the end of the header, each set's value kept as bytes.

#include <array>
#include <cstdint>
#include <cstring>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "mxf_regxml/converter.hpp"
#include "smpte/identifiers.hpp"

namespace mxf_regxml::detail {

using Uuid = std::array<std::uint8_t, 16>;

// Drawn once per process. The identifiers hashed come from files: with a fixed hash a file could
// choose thousands of identifiers that all fall on one slot of a table, and reading it would take
// hours; with an unknown seed it cannot aim.
std::uint64_t uuid_hash_seed() noexcept;
// Set before main runs; read without the guard a function's static would cost every hash.
inline const std::uint64_t uuid_seed = uuid_hash_seed();

// The two words of a 16-byte identifier mixed into one, down into the low bits too: tables index by
// them, and identifiers written one after another often differ only in a few bytes.
inline std::size_t hash_uuid_words(std::uint64_t a, std::uint64_t b) noexcept {
    const std::uint64_t seed = uuid_seed;
    std::uint64_t h = (a ^ seed) * 0x9e3779b97f4a7c15ULL + (b ^ (seed >> 17 | seed << 47));
    h ^= h >> 32;
    h *= 0xd6e8feb86659fd93ULL;
    h ^= h >> 32;
    return static_cast<std::size_t>(h);
}

struct UuidHash {
    std::size_t operator()(const Uuid& id) const noexcept {
        std::uint64_t a = 0, b = 0;
        std::memcpy(&a, id.data(), 8);
        std::memcpy(&b, id.data() + 8, 8);
        return hash_uuid_words(a, b);
    }
};

// The sets of a header by their InstanceUID. The identifiers are noted as the sets are read and the
// table is made once they all are, sized for them: nothing is grown or filled twice. The table holds
// positions into the noted identifiers, open addressing with linear probing: 16-bit ones for the
// usual header of a few thousand sets at most, 32-bit ones for more (a header cannot hold 2^32 sets
// in memory: their LocalSets alone would take 160 GiB).
class InstanceIndex {
public:
    // Room for about `ids` identifiers to be noted without growing.
    void reserve(std::size_t ids) { ids_.reserve(ids); }
    // Notes the 16 bytes at `id` as the InstanceUID of the set at `index`.
    void add(const std::uint8_t* id, std::size_t index) { ids_.emplace_back(id, index); }
    // Makes the table of the identifiers noted. When one was noted before, the table is left unfinished
    // and the answer is where the first such repeat was noted: its identifier and its set's index.
    struct Repeat {
        Uuid id;
        std::size_t index;
    };
    std::optional<Repeat> build();
    // The index of the set with that InstanceUID, or nothing. Asked after build().
    std::optional<std::size_t> find(const Uuid& id) const noexcept;

private:
    struct Noted {
        Noted(const std::uint8_t* bytes, std::size_t set) : index(static_cast<std::uint32_t>(set)) {
            std::memcpy(id, bytes, 16);
        }
        std::uint64_t id[2];
        std::uint32_t index;
    };
    static std::size_t hash(const std::uint64_t id[2]) noexcept;
    template <class Slot>
    std::optional<Repeat> fill(std::vector<Slot>& table) const;
    template <class Slot>
    std::optional<std::size_t> find_in(const std::vector<Slot>& table, const Uuid& id) const noexcept;

    std::vector<Noted> ids_;            // in the order noted
    // Position in ids_ + 1, 0 for an unused slot; a power of two in size, at most half full. One of
    // the two is used, the narrow one when every position fits.
    std::vector<std::uint16_t> narrow_table_;
    std::vector<std::uint32_t> wide_table_;
};

struct LocalSet {
    smpte::UL key;
    std::uint64_t file_offset = 0;  // where the set's key starts, for messages
    std::size_t value_begin = 0;    // into HeaderMetadata::bytes
    std::size_t value_size = 0;
};

// Leaves the elements that a vector grows by uninitialised: the header's bytes are read over them at once.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

struct HeaderMetadata {
    // The bytes the sets' values lie in: for a counted header the file's bytes from its first set on,
    // for an open one the values of every set, one after another.
    std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>> bytes;
    std::vector<std::pair<std::uint16_t, smpte::UL>> primer;  // sorted by tag
    std::vector<LocalSet> sets;
    InstanceIndex by_instance;  // InstanceUID -> index in sets
    std::size_t preface = 0;

    std::span<const std::uint8_t> value(const LocalSet& set) const {
        return std::span<const std::uint8_t>(bytes.data() + set.value_begin, set.value_size);
    }
    const smpte::UL* primer_ul(std::uint16_t tag) const noexcept;
};

// Finds the header partition, reads the primer pack and every local set of the header metadata.
std::expected<HeaderMetadata, ConvertError> read_header_metadata(Reader& reader, const Options& options);

}  // namespace mxf_regxml::detail
