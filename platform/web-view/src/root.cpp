#include "web_view/root.hpp"

#include <algorithm>

#include "web_view/dispatch.hpp"

namespace web_view {

Root::Root(Component component, Surface& surface, Scheduler scheduler)
    : component_(std::move(component)), surface_(surface), scheduler_(std::move(scheduler)) {}

void Root::request_render() {
    if (requested_) return;
    requested_ = true;
    if (scheduler_) scheduler_();
}

void Root::render() {
    using Clock = std::chrono::steady_clock;
    requested_ = false;
    const auto start = Clock::now();
    std::vector<Node> fresh = component_();
    const auto built = Clock::now();
    const auto ops = diff_children(mount_id, std::move(tree_), fresh, ids_, reported_);
    tree_ = std::move(fresh);
    reported_.clear();
    const auto diffed = Clock::now();
    if (!ops.empty()) surface_.apply(ops);
    const auto applied = Clock::now();
    ++costs_.renders;
    costs_.build += built - start;
    costs_.diff += diffed - built;
    costs_.apply += applied - diffed;
    costs_.longest = std::max<std::chrono::nanoseconds>(costs_.longest, applied - start);
}

void Root::forget_document() {
    tree_.clear();
    reported_.clear();
    request_render();
}

void Root::deliver(NodeId target, UiEvent event) {
    // The page now shows this value: the next render does not write it back (see diff.hpp).
    if (event.type == EventType::Input || event.type == EventType::Change) reported_[target] = event.value;
    dispatch(tree_, target, event);
}

}  // namespace web_view
