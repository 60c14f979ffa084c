#include "ul_index.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace smpte::detail {
namespace {

constexpr std::uint8_t wildcard_byte = 0x7f;

std::uint64_t mix(std::uint64_t x) noexcept {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

// Byte i of a label is bits (7 - i % 8) * 8 of its half: the halves are read big-endian so that the
// byte order does not depend on the machine.
constexpr std::uint64_t byte_bits(std::size_t position) noexcept {
    return std::uint64_t{0xff} << ((7 - position % 8) * 8);
}

void clear_byte(std::uint64_t& high, std::uint64_t& low, std::size_t position) noexcept {
    (position < 8 ? high : low) &= ~byte_bits(position);
}

}  // namespace

UlIndex::UlIndex(std::initializer_list<int> ignored_positions) {
    for (const int position : ignored_positions) {
        if (position >= 0 && position < 16) clear_byte(ignored_.high, ignored_.low, static_cast<std::size_t>(position));
    }
}

UlIndex::Key UlIndex::key_of(const UL& id) noexcept {
    // Every lookup starts here: the halves are loaded whole and put in big-endian order.
    Key key;
    std::memcpy(&key.high, id.bytes.data(), 8);
    std::memcpy(&key.low, id.bytes.data() + 8, 8);
    if constexpr (std::endian::native == std::endian::little) {
        key.high = std::byteswap(key.high);
        key.low = std::byteswap(key.low);
    }
    return key;
}

void UlIndex::reserve(std::size_t count) { exact_.reserve(count); }

bool UlIndex::insert(const UL& id, std::uint32_t entry) {
    const Key key = ignored_.apply(key_of(id));
    if (!exact_.insert(key, entry)) return false;

    WildcardPattern pattern;
    for (std::size_t i = 0; i < 16; ++i) {
        const std::uint64_t half = i < 8 ? key.high : key.low;
        const bool counts = ((i < 8 ? ignored_.high : ignored_.low) & byte_bits(i)) != 0;
        if (counts && (half & byte_bits(i)) == (std::uint64_t{wildcard_byte} << ((7 - i % 8) * 8))) {
            clear_byte(pattern.mask.high, pattern.mask.low, i);
            ++pattern.wild_count;
        }
    }
    if (pattern.wild_count == 0) return true;

    auto found = std::find_if(patterns_.begin(), patterns_.end(),
                              [&](const WildcardPattern& p) { return p.mask == pattern.mask; });
    if (found == patterns_.end()) {
        // Keep the patterns ordered by their number of wildcards; equal counts keep their order.
        auto position = std::find_if(patterns_.begin(), patterns_.end(), [&](const WildcardPattern& p) {
            return p.wild_count > pattern.wild_count;
        });
        found = patterns_.insert(position, std::move(pattern));
    }
    // Entries of one pattern differ outside the wild positions, so their masked keys differ too.
    found->entries.insert(found->mask.apply(key), entry);
    return true;
}

std::optional<std::uint32_t> UlIndex::find(const UL& id) const noexcept {
    const Key key = ignored_.apply(key_of(id));
    if (const auto hit = exact_.find(key)) return hit;
    for (const WildcardPattern& pattern : patterns_) {
        if (const auto hit = pattern.entries.find(pattern.mask.apply(key))) return hit;
    }
    return std::nullopt;
}

void UlIndex::Table::reserve(std::size_t count) {
    const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(16, count * 2));
    if (wanted > slots_.size()) grow(wanted);
}

void UlIndex::Table::grow(std::size_t capacity) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(capacity, Slot{});
    used_ = 0;
    for (const Slot& slot : old) {
        if (slot.used) insert(slot.key, slot.entry);
    }
}

bool UlIndex::Table::insert(const Key& key, std::uint32_t entry) {
    if ((used_ + 1) * 2 > slots_.size()) grow(std::max<std::size_t>(16, slots_.size() * 2));
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = mix(key.high ^ mix(key.low)) & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (!slot.used) {
            slot = Slot{key, entry, true};
            ++used_;
            return true;
        }
        if (slot.key == key) return false;
    }
}

std::optional<std::uint32_t> UlIndex::Table::find(const Key& key) const noexcept {
    if (slots_.empty()) return std::nullopt;
    const std::size_t mask = slots_.size() - 1;
    // The table is never more than half full, so the probe always reaches a free slot.
    for (std::size_t i = mix(key.high ^ mix(key.low)) & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (!slot.used) return std::nullopt;
        if (slot.key == key) return slot.entry;
    }
}

}  // namespace smpte::detail
