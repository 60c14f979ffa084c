#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "smpte/identifiers.hpp"

namespace smpte::detail {

// Maps universal labels to entry numbers the way MXF compares labels.
//
// Some byte positions are ignored altogether (the version byte for every kind, and the set or pack
// coding byte for groups): they are zeroed before hashing. A register byte of 0x7f at any other
// position is a wildcard that matches any byte of the label looked up.
//
// A label is looked up exactly first (one hash probe). Only when that fails are the wildcard entries
// tried: they are kept in one small table per wildcard pattern, the patterns with fewer wildcard
// bytes first, so a more specific entry wins over a broader one. The registers use a handful of
// patterns, so a lookup costs at most a few probes.
//
// When two entries have the same key the first one inserted is kept and the later one is ignored.
class UlIndex {
public:
    explicit UlIndex(std::initializer_list<int> ignored_positions);

    void reserve(std::size_t count);

    // Adds an entry; false when an entry with the same key was already there (the first one stays).
    bool insert(const UL& id, std::uint32_t entry);

    std::optional<std::uint32_t> find(const UL& id) const noexcept;

private:
    // A label as two 64-bit halves, with the positions that do not count zeroed.
    struct Key {
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        bool operator==(const Key&) const = default;
    };
    struct Mask {
        std::uint64_t high = ~std::uint64_t{0};
        std::uint64_t low = ~std::uint64_t{0};
        bool operator==(const Mask&) const = default;
        Key apply(const Key& key) const noexcept { return {key.high & high, key.low & low}; }
    };

    // An insert-only hash table with open addressing and linear probing.
    class Table {
    public:
        void reserve(std::size_t count);
        bool insert(const Key& key, std::uint32_t entry);
        std::optional<std::uint32_t> find(const Key& key) const noexcept;

    private:
        struct Slot {
            Key key;
            std::uint32_t entry = 0;
            bool used = false;
        };
        void grow(std::size_t capacity);
        std::vector<Slot> slots_;  // a power of two in size, at most half full
        std::size_t used_ = 0;
    };

    struct WildcardPattern {
        Mask mask;  // zero where the register byte was 0x7f
        int wild_count = 0;
        Table entries;
    };

    static Key key_of(const UL& id) noexcept;

    Mask ignored_;
    Table exact_;
    std::vector<WildcardPattern> patterns_;  // ordered by wild_count, then first appearance
};

}  // namespace smpte::detail
