/*
 * Keeps the last rendered tree and brings a surface in step with what the component builds. Events
 * come in through deliver, which records what the page already shows and passes the event to the
 * tree's handlers. A render builds a fresh tree, diffs it against the old one using those records,
 * applies the operations and adds up the time each stage took.
 */
#include "web_view/root.hpp"

#include <algorithm>

namespace web_view {

Root::Root(Component component, Surface& surface, Scheduler scheduler)
    : component_(std::move(component)), surface_(surface), scheduler_(std::move(scheduler)) {}

// Requests made before the next render collapse into one scheduler call. Without a scheduler the
// flag is still set, and someone has to call render.
void Root::request_render() {
    if (requested_) return;
    requested_ = true;
    if (scheduler_) scheduler_();
}

void Root::render() {
    using Clock = std::chrono::steady_clock;
    // Cleared before the component runs, so a request made while it builds schedules another
    // render instead of being swallowed.
    requested_ = false;
    const auto start = Clock::now();
    std::vector<Node> fresh = component_();
    const auto built = Clock::now();
    std::vector<NodeId> windowed;
    // Moving the old tree in lets the diff take over memoized subtrees instead of walking them.
    // tree_ is therefore unusable until the fresh tree, which now carries the ids, is stored in
    // it.
    const auto ops = diff_children(mount_id, std::move(tree_), fresh, ids_,
                                   PageReports{.values = &reported_, .windows = &windows_, .windowed = &windowed});
    tree_ = std::move(fresh);
    reported_.clear();
    // The window states of windowed nodes that are gone are forgotten; the ids are never used again.
    if (windows_.size() > windowed.size()) {
        WindowStates kept;
        for (NodeId id : windowed) {
            if (auto found = windows_.find(id); found != windows_.end()) kept.insert(*found);
        }
        windows_ = std::move(kept);
    }
    const auto diffed = Clock::now();
    if (!ops.empty()) surface_.apply(ops);
    const auto applied = Clock::now();
    ++costs_.renders;
    costs_.build += built - start;
    costs_.diff += diffed - built;
    costs_.apply += applied - diffed;
    costs_.longest = std::max<std::chrono::nanoseconds>(costs_.longest, applied - start);
}

// Removes nothing from the surface: with an empty old tree, the next render creates everything
// anew.
void Root::forget_document() {
    tree_.clear();
    reported_.clear();
    windows_.clear();
    request_render();
}

Dispatched Root::deliver(NodeId target, UiEvent event) {
    if (event.type == EventType::Scroll) {
        // Scroll events end here and reach no handler. A render is requested only when the visible
        // part differs from the stored one, so repeated reports cost nothing.
        auto& state = windows_[target];
        if (state.visible != event.visible) {
            state.visible = event.visible;
            request_render();
        }
        return {.delivered = true};
    }
    // The page now shows this value: the next render does not write it back (see diff.hpp).
    if (event.type == EventType::Input || event.type == EventType::Change) reported_[target] = event.value;
    return dispatch(tree_, target, event);
}

}  // namespace web_view
