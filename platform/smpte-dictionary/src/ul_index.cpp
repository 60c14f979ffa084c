#include "ul_index.hpp"

#include <algorithm>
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

}  // namespace

UlIndex::UlIndex(std::initializer_list<int> ignored_positions) {
    for (const int position : ignored_positions) {
        if (position >= 0 && position < 16) ignored_[static_cast<std::size_t>(position)] = true;
    }
}

std::size_t UlIndex::KeyHash::operator()(const Key& key) const noexcept {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    std::memcpy(&high, key.data(), 8);
    std::memcpy(&low, key.data() + 8, 8);
    return static_cast<std::size_t>(mix(high ^ mix(low)));
}

void UlIndex::reserve(std::size_t count) { exact_.reserve(count); }

UlIndex::Key UlIndex::normalise(const UL& id) const noexcept {
    Key key = id.bytes;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (ignored_[i]) key[i] = 0;
    }
    return key;
}

UlIndex::Key UlIndex::apply(const Key& key, const std::array<bool, 16>& wild) noexcept {
    Key masked = key;
    for (std::size_t i = 0; i < masked.size(); ++i) {
        if (wild[i]) masked[i] = 0;
    }
    return masked;
}

bool UlIndex::insert(const UL& id, std::uint32_t entry) {
    const Key key = normalise(id);
    if (!exact_.try_emplace(key, entry).second) return false;

    WildcardPattern pattern;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (!ignored_[i] && key[i] == wildcard_byte) {
            pattern.wild[i] = true;
            ++pattern.wild_count;
        }
    }
    if (pattern.wild_count == 0) return true;

    auto found = std::find_if(patterns_.begin(), patterns_.end(),
                              [&](const WildcardPattern& p) { return p.wild == pattern.wild; });
    if (found == patterns_.end()) {
        // Keep the patterns ordered by their number of wildcards; equal counts keep their order.
        auto position = std::find_if(patterns_.begin(), patterns_.end(), [&](const WildcardPattern& p) {
            return p.wild_count > pattern.wild_count;
        });
        found = patterns_.insert(position, std::move(pattern));
    }
    // Entries of one pattern differ outside the wild positions, so their masked keys differ too.
    found->entries.try_emplace(apply(key, found->wild), entry);
    return true;
}

std::optional<std::uint32_t> UlIndex::find(const UL& id) const noexcept {
    const Key key = normalise(id);
    if (const auto hit = exact_.find(key); hit != exact_.end()) return hit->second;
    for (const WildcardPattern& pattern : patterns_) {
        if (const auto hit = pattern.entries.find(apply(key, pattern.wild)); hit != pattern.entries.end()) {
            return hit->second;
        }
    }
    return std::nullopt;
}

}  // namespace smpte::detail
