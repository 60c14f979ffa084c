#pragma once

// A small open-addressing map from addresses to addresses, for remembering dictionary lookups
// during one conversion.

#include <cstdint>
#include <vector>

namespace mxf_regxml::detail {

class PointerCache {
public:
    // The slot of `key`; `found` says whether it held a value already.
    const void*& slot(const void* key, bool& found) {
        if ((count_ + 1) * 2 > entries_.size()) grow();
        const std::size_t mask = entries_.size() - 1;
        for (std::size_t i = index(key);; i = (i + 1) & mask) {
            Entry& entry = entries_[i];
            if (entry.key == key) {
                found = true;
                return entry.value;
            }
            if (entry.key == nullptr) {
                entry = Entry{key, nullptr};
                ++count_;
                found = false;
                return entry.value;
            }
        }
    }

    // Forgets every key.
    void clear() {
        entries_.clear();
        count_ = 0;
    }

private:
    // Key and value side by side: one allocation per table, one cache line per probe.
    struct Entry {
        const void* key = nullptr;
        const void* value = nullptr;
    };

    std::size_t index(const void* key) const {
        auto v = reinterpret_cast<std::uintptr_t>(key);
        v ^= v >> 17;
        v *= 0x9e3779b97f4a7c15ULL;
        return static_cast<std::size_t>(v >> 20) & (entries_.size() - 1);
    }

    void grow() {
        std::vector<Entry> old = std::move(entries_);
        entries_.assign(old.empty() ? 256 : old.size() * 2, Entry{});
        count_ = 0;
        for (const Entry& entry : old) {
            if (entry.key == nullptr) continue;
            bool found = false;
            slot(entry.key, found) = entry.value;
        }
    }

    std::vector<Entry> entries_;  // a power of two in size, at most half full
    std::size_t count_ = 0;
};

}  // namespace mxf_regxml::detail
