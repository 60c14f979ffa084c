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
        if ((count_ + 1) * 2 > keys_.size()) grow();
        std::size_t i = index(key);
        while (keys_[i] != nullptr) {
            if (keys_[i] == key) {
                found = true;
                return values_[i];
            }
            i = (i + 1) & (keys_.size() - 1);
        }
        keys_[i] = key;
        values_[i] = nullptr;
        ++count_;
        found = false;
        return values_[i];
    }

private:
    std::size_t index(const void* key) const {
        auto v = reinterpret_cast<std::uintptr_t>(key);
        v ^= v >> 17;
        v *= 0x9e3779b97f4a7c15ULL;
        return static_cast<std::size_t>(v >> 20) & (keys_.size() - 1);
    }

    void grow() {
        std::vector<const void*> old_keys = std::move(keys_);
        std::vector<const void*> old_values = std::move(values_);
        const std::size_t capacity = old_keys.empty() ? 256 : old_keys.size() * 2;
        keys_.assign(capacity, nullptr);
        values_.assign(capacity, nullptr);
        count_ = 0;
        for (std::size_t i = 0; i < old_keys.size(); ++i) {
            if (old_keys[i] == nullptr) continue;
            bool found = false;
            slot(old_keys[i], found) = old_values[i];
        }
    }

    std::vector<const void*> keys_;
    std::vector<const void*> values_;
    std::size_t count_ = 0;
};

}  // namespace mxf_regxml::detail
