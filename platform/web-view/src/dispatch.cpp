#include "web_view/dispatch.hpp"

#include <string_view>

namespace web_view {

namespace {

bool find_path(const Node& node, NodeId id, std::vector<const Node*>& path) {
    path.push_back(&node);
    if (node.id == id) return true;
    for (const auto& child : node.children) {
        if (find_path(child, id, path)) return true;
    }
    path.pop_back();
    return false;
}

bool is_form_control(std::string_view tag) {
    return tag == "button" || tag == "input" || tag == "select" || tag == "textarea";
}

// The nodes from a top-level node down to the one with this id; empty when it is not in the tree.
std::vector<const Node*> path_to(const std::vector<Node>& tree, NodeId id) {
    std::vector<const Node*> path;
    if (id == mount_id) return path;
    for (const auto& node : tree) {
        if (find_path(node, id, path)) return path;
    }
    return {};
}

// Whether the page must call preventDefault, decided on the same path with the same stops
// (a context menu is always prevented: the program shows none).
bool default_prevented(const std::vector<const Node*>& path, EventType type) {
    if (type == EventType::ContextMenu) return true;
    for (auto at = path.rbegin(); at != path.rend(); ++at) {
        bool stop = false;
        bool prevent = false;
        for (const auto& listener : (*at)->listeners) {
            if (listener.type != type) continue;
            prevent = prevent || listener.options.prevent_default;
            stop = stop || listener.options.stop_propagation;
        }
        if (prevent) return true;
        if (stop) return false;
    }
    return false;
}

// Whether a click on the end of the path is swallowed by a disabled control on it.
bool blocked_by_disabled(const std::vector<const Node*>& path, EventType type) {
    if (type != EventType::Click) return false;
    for (const Node* node : path) {
        if (is_form_control(node->tag) && node->attribute("disabled") != nullptr) return true;
    }
    return false;
}

// The handlers that the event reaches, nearest first, copied so that they may change the state
// (and so the tree) while they run.
std::vector<Handler> handlers_for(const std::vector<const Node*>& path, EventType type) {
    std::vector<Handler> handlers;
    for (auto at = path.rbegin(); at != path.rend(); ++at) {
        bool stop = false;
        for (const auto& listener : (*at)->listeners) {
            if (listener.type != type) continue;
            if (listener.handler) handlers.push_back(listener.handler);
            stop = stop || listener.options.stop_propagation;
        }
        if (stop) break;
    }
    return handlers;
}

}  // namespace

Dispatched dispatch(const std::vector<Node>& tree, NodeId target, const UiEvent& event) {
    Dispatched result;
    const auto path = path_to(tree, target);
    result.default_prevented = default_prevented(path, event.type);
    if (path.empty() || blocked_by_disabled(path, event.type)) return result;
    const auto handlers = handlers_for(path, event.type);
    result.delivered = true;
    result.handlers_called = handlers.size();
    for (const auto& handler : handlers) handler(event);
    return result;
}

}  // namespace web_view
