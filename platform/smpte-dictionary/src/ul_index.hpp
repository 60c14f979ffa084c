#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <unordered_map>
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
// tried: they are kept in one small hash map per wildcard pattern, the patterns with fewer wildcard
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
    using Key = std::array<std::uint8_t, 16>;
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };
    using Map = std::unordered_map<Key, std::uint32_t, KeyHash>;

    struct WildcardPattern {
        std::array<bool, 16> wild{};  // true where the register byte was 0x7f
        int wild_count = 0;
        Map entries;                   // keys with the wild positions zeroed
    };

    Key normalise(const UL& id) const noexcept;
    static Key apply(const Key& key, const std::array<bool, 16>& wild) noexcept;

    std::array<bool, 16> ignored_{};
    Map exact_;
    std::vector<WildcardPattern> patterns_;  // ordered by wild_count, then first appearance
};

}  // namespace smpte::detail
