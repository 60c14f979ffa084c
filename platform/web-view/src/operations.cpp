/*
 * Turns listeners and diff operations into short strings. The listener string is a compact form in
 * which events are separated by spaces and their options follow as letters, while the operation
 * text is a one-line, readable form that names nodes by their ids.
 */
#include "web_view/operations.hpp"

#include <string>

#include "variant_support/overloaded.hpp"

namespace web_view {

namespace {
using variant_support::Overloaded;
}  // namespace

// Flags follow the name after '!', p before s, so a dragover listener with both options gives
// "dragover!ps" and one with neither gives just "dragover". An empty list gives an empty string.
std::string listener_spec(const std::vector<Listener>& listeners) {
    std::string spec;
    for (const auto& listener : listeners) {
        if (!spec.empty()) spec += ' ';
        spec += event_type_name(listener.type);
        if (listener.options.prevent_default || listener.options.stop_propagation) {
            spec += '!';
            if (listener.options.prevent_default) spec += 'p';
            if (listener.options.stop_propagation) spec += 's';
        }
    }
    return spec;
}

std::string describe(const Operation& operation) {
    auto n = [](NodeId id) { return std::to_string(id); };
    // There is no catch-all lambda, so an operation type without its own case here fails to
    // compile.
    return std::visit(
        Overloaded{
            [&](const op::Create& o) {
                return "create " + n(o.id) + (o.tag.empty() ? " text \"" + o.text + "\"" : " <" + o.tag + ">") + " in " +
                       n(o.parent) + " before " + n(o.before);
            },
            [&](const op::Remove& o) { return "remove " + n(o.id); },
            [&](const op::Move& o) { return "move " + n(o.id) + " in " + n(o.parent) + " before " + n(o.before); },
            [&](const op::SetAttribute& o) { return "attribute " + n(o.id) + " " + o.name + "=\"" + o.value + "\""; },
            [&](const op::RemoveAttribute& o) { return "remove attribute " + n(o.id) + " " + o.name; },
            [&](const op::SetText& o) { return "text " + n(o.id) + " \"" + o.text + "\""; },
            [&](const op::SetProperty& o) {
                // An absent value reads " cleared", while a present but empty one reads "=\"\"",
                // so the two stay distinct.
                return "property " + n(o.id) + " " + o.name + (o.value ? "=\"" + *o.value + "\"" : " cleared");
            },
            [&](const op::SetListeners& o) { return "listeners " + n(o.id) + " \"" + o.spec + "\""; },
        },
        operation);
}

}  // namespace web_view
