#include "web_view_gtk/page_protocol.hpp"

#include <nlohmann/json.hpp>

namespace web_view_gtk {

namespace {

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

using nlohmann::json;

}  // namespace

std::string encode_operations(std::span<const web_view::Operation> operations) {
    namespace op = web_view::op;
    json out = json::array();
    for (const auto& operation : operations) {
        out.push_back(std::visit(
            Overloaded{
                [](const op::Create& o) { return json::array({"c", o.id, o.parent, o.before, o.tag, o.text}); },
                [](const op::Remove& o) { return json::array({"r", o.id}); },
                [](const op::Move& o) { return json::array({"m", o.id, o.parent, o.before}); },
                [](const op::SetAttribute& o) { return json::array({"a", o.id, o.name, o.value}); },
                [](const op::RemoveAttribute& o) { return json::array({"x", o.id, o.name}); },
                [](const op::SetText& o) { return json::array({"t", o.id, o.text}); },
                [](const op::SetProperty& o) {
                    return o.value ? json::array({"p", o.id, o.name, *o.value}) : json::array({"p", o.id, o.name, nullptr});
                },
                [](const op::SetListeners& o) { return json::array({"l", o.id, o.spec}); },
            },
            operation));
    }
    // The diff already makes texts valid; the replacement here keeps a slip from throwing.
    return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<PageEvent> decode_event_message(std::string_view text) {
    const json message = json::parse(text, nullptr, false);
    if (!message.is_object()) return std::nullopt;
    auto id = message.find("id");
    auto type = message.find("type");
    if (id == message.end() || !id->is_number_unsigned() || type == message.end() || !type->is_string()) return std::nullopt;
    auto event_type = web_view::event_type_from_name(type->get<std::string>());
    if (!event_type) return std::nullopt;
    PageEvent out;
    out.target = id->get<web_view::NodeId>();
    out.event.type = *event_type;
    if (auto value = message.find("value"); value != message.end() && value->is_string()) {
        out.event.value = value->get<std::string>();
    }
    if (auto key = message.find("key"); key != message.end() && key->is_string()) out.event.key = key->get<std::string>();
    return out;
}

std::string page_html() {
    return "<!DOCTYPE html>\n"
           "<html><head><meta charset=\"utf-8\">"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src 'none'; "
           "style-src 'unsafe-inline'; img-src data:; font-src data:; connect-src 'none'; form-action 'none'\">"
           "</head><body><div id=\"main\"></div></body></html>";
}

}  // namespace web_view_gtk
