#pragma once

// The listeners of a store: called, in the order they subscribed, after every write.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace state_store {

class Listeners {
public:
    using Id = std::uint64_t;

    Id add(std::function<void()> listener);
    // A listener removed while the others are being told is not called again.
    void remove(Id id);
    void notify();
    std::size_t size() const { return listeners_.size(); }

private:
    std::vector<std::pair<Id, std::function<void()>>> listeners_;
    Id next_id_ = 0;
};

}  // namespace state_store
