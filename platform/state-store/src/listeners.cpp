#include "state_store/listeners.hpp"

#include <algorithm>

namespace state_store {

Listeners::Id Listeners::add(std::function<void()> listener) {
    const Id id = next_id_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Listeners::remove(Id id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void Listeners::notify() {
    // Ids, not positions: a listener may subscribe or unsubscribe others while being called.
    std::vector<Id> ids;
    ids.reserve(listeners_.size());
    for (const auto& entry : listeners_) ids.push_back(entry.first);
    for (Id id : ids) {
        auto found = std::find_if(listeners_.begin(), listeners_.end(), [id](const auto& e) { return e.first == id; });
        if (found == listeners_.end() || !found->second) continue;
        auto listener = found->second;  // a copy: the listener may remove itself
        listener();
    }
}

}  // namespace state_store
