/*
 * Translates between the host and the page in both directions. Outgoing render operations become
 * one compact JSON array, written straight into a string by a small writer that knows nothing
 * about nesting, so the encoder must pair each open with a close and put the commas between fields
 * itself. Incoming event messages are parsed with the JSON library and either become a PageEvent
 * or are refused as a whole, without an exception for malformed text. The document that the
 * operations are applied to starts as an almost empty page under a strict content policy.
 */
#include "web_view_gtk/page_protocol.hpp"

#include <charconv>

#include <nlohmann/json.hpp>

#include "variant_support/overloaded.hpp"
#include "web_view/view_text.hpp"

namespace web_view_gtk {

namespace {

using variant_support::Overloaded;

using nlohmann::json;

// Written by hand rather than through a JSON tree: a first render of a long list is a hundred
// thousand operations, and building a tree for them took several times as long as the diff.
class OperationWriter {
public:
    std::string out;

    // The largest 64-bit value has 20 digits, so the 24-byte buffer always suffices and the error
    // code needs no check.
    void number(std::uint64_t n) {
        char buffer[24];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, n);
        out.append(buffer, end);
    }
    // A JSON string; the text is made valid UTF-8 first, so every byte above 0x7F is part of a
    // valid sequence and is copied as it is.
    void string(std::string_view text) {
        // The repaired copy is made only for invalid input and is a local of the whole function,
        // because the view is pointed at it and read by the loop below.
        const std::string valid = unicode_text::is_valid_utf8(text) ? std::string() : web_view::view_text(text);
        if (!valid.empty()) text = valid;
        out += '"';
        for (char c : text) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                default:
                    if (static_cast<unsigned char>(c) < 0x20) {
                        static constexpr char hex[] = "0123456789abcdef";
                        out += "\\u00";
                        out += hex[(c >> 4) & 0xF];
                        out += hex[c & 0xF];
                    } else {
                        out += c;
                    }
            }
        }
        out += '"';
    }
    void open(const char* code) {
        // A length of 1 means that only the outer bracket has been written, so the first operation
        // gets no comma before it. This relies on the caller writing that bracket first.
        out += out.size() > 1 ? ",[\"" : "[\"";
        out += code;
        out += '"';
    }
    void next() { out += ','; }
    void close() { out += ']'; }
};

}  // namespace

// Removing node 5 and then setting the text of node 7 to hi gives [["r",5],["t",7,"hi"]]; an empty
// span gives []. Fields carry no names, so their order is part of the format.
std::string encode_operations(std::span<const web_view::Operation> operations) {
    namespace op = web_view::op;
    OperationWriter w;
    // Only an estimate to save reallocations; longer strings still grow the buffer.
    w.out.reserve(operations.size() * 32 + 2);
    w.out += '[';
    for (const auto& operation : operations) {
        std::visit(Overloaded{
                       [&](const op::Create& o) {
                           w.open("c");
                           for (auto n : {o.id, o.parent, o.before}) {
                               w.next();
                               w.number(n);
                           }
                           w.next();
                           w.string(o.tag);
                           w.next();
                           w.string(o.text);
                       },
                       [&](const op::Remove& o) {
                           w.open("r");
                           w.next();
                           w.number(o.id);
                       },
                       [&](const op::Move& o) {
                           w.open("m");
                           for (auto n : {o.id, o.parent, o.before}) {
                               w.next();
                               w.number(n);
                           }
                       },
                       [&](const op::SetAttribute& o) {
                           w.open("a");
                           w.next();
                           w.number(o.id);
                           w.next();
                           w.string(o.name);
                           w.next();
                           w.string(o.value);
                       },
                       [&](const op::RemoveAttribute& o) {
                           w.open("x");
                           w.next();
                           w.number(o.id);
                           w.next();
                           w.string(o.name);
                       },
                       [&](const op::SetText& o) {
                           w.open("t");
                           w.next();
                           w.number(o.id);
                           w.next();
                           w.string(o.text);
                       },
                       [&](const op::SetProperty& o) {
                           w.open("p");
                           w.next();
                           w.number(o.id);
                           w.next();
                           w.string(o.name);
                           w.next();
                           // An absent value is written as a bare null, which stays distinct from
                           // an empty string, written as "".
                           if (o.value) {
                               w.string(*o.value);
                           } else {
                               w.out += "null";
                           }
                       },
                       [&](const op::SetListeners& o) {
                           w.open("l");
                           w.next();
                           w.number(o.id);
                           w.next();
                           w.string(o.spec);
                       },
                   },
                   operation);
        w.close();
    }
    w.out += ']';
    return w.out;
}

std::optional<PageEvent> decode_event_message(std::string_view text) {
    // With exceptions turned off, malformed text yields a discarded value, which is not an object
    // and so fails the next check.
    const json message = json::parse(text, nullptr, false);
    if (!message.is_object()) return std::nullopt;
    auto id = message.find("id");
    auto type = message.find("type");
    // The parser stores 7 as unsigned but -1 as signed and 7.0 as floating point, so the latter
    // two are refused here, before the conversion to a node id.
    if (id == message.end() || !id->is_number_unsigned() || type == message.end() || !type->is_string()) return std::nullopt;
    auto event_type = web_view::event_type_from_name(type->get<std::string>());
    if (!event_type) return std::nullopt;
    PageEvent out;
    out.target = id->get<web_view::NodeId>();
    out.event.type = *event_type;
    // Value and key are optional: if one is missing or not a string, the event is still accepted
    // and that field keeps its default.
    if (auto value = message.find("value"); value != message.end() && value->is_string()) {
        out.event.value = value->get<std::string>();
    }
    if (auto key = message.find("key"); key != message.end() && key->is_string()) out.event.key = key->get<std::string>();
    // A scroll event, by contrast, is refused entirely unless both numbers are present.
    if (out.event.type == web_view::EventType::Scroll) {
        auto top = message.find("top");
        auto height = message.find("height");
        if (top == message.end() || !top->is_number() || height == message.end() || !height->is_number()) {
            return std::nullopt;
        }
        out.event.visible = {top->get<double>(), height->get<double>()};
        // Zero is accepted. The negated form also refuses a NaN, which a plain test for less than
        // zero would let through.
        if (!(out.event.visible.top >= 0) || !(out.event.visible.height >= 0)) return std::nullopt;
    }
    return out;
}

std::string page_html() {
    // Inline styles are allowed so that style attributes work, and images and fonts may come only
    // from data URLs. Form submission is named separately because default-src does not cover it.
    return "<!DOCTYPE html>\n"
           "<html><head><meta charset=\"utf-8\">"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src 'none'; "
           "style-src 'unsafe-inline'; img-src data:; font-src data:; connect-src 'none'; form-action 'none'\">"
           "</head><body><div id=\"main\"></div></body></html>";
}

}  // namespace web_view_gtk
