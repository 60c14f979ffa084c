#include "memory/label_maps.hpp"

#include <cstddef>

#include <nlohmann/json.hpp>

namespace ovik {
namespace {

using nlohmann::json;

CoreResult<std::string> compact(const json& value) {
    try {
        return value.dump(-1, ' ', false, json::error_handler_t::strict);
    } catch (const json::exception& e) {
        return std::unexpected(JsonError{e.what()});
    }
}

// The deepest nesting of arrays and objects in a JSON text, counted outside strings, stopping
// early once it passes `limit`. Keeps a hostile column from building a deep tree.
bool nesting_within(std::string_view text, int limit) {
    int depth = 0;
    bool in_string = false, escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// Exactly one JSON value with only JSON white space around it, at most `depth` levels deep.
std::optional<json> parse_column(std::optional<std::string_view> text, int depth) {
    if (!text) return std::nullopt;
    // The reader would skip a byte order mark silently; it is not white space here.
    if (text->starts_with("\xEF\xBB\xBF")) return std::nullopt;
    // The reader takes a NUL byte for the end of its input and would read "{}" followed by a NUL
    // and anything at all as "{}". No JSON text holds one.
    if (text->find('\0') != std::string_view::npos) return std::nullopt;
    if (!nesting_within(*text, depth)) return std::nullopt;
    json value = json::parse(text->begin(), text->end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

std::optional<std::map<std::string, std::string>> string_members(const json& object) {
    if (!object.is_object()) return std::nullopt;
    std::map<std::string, std::string> out;
    for (const auto& [key, value] : object.items()) {
        if (!value.is_string()) return std::nullopt;
        out.emplace(key, value.get<std::string>());
    }
    return out;
}

}  // namespace

CoreResult<std::string> audio_labels_to_json(const AudioLabels& labels) {
    json object = json::object();
    for (const auto& [camera, channels] : labels) {
        json inner = json::object();
        for (const auto& [channel, label] : channels) inner[channel] = label;
        object[camera] = std::move(inner);
    }
    return compact(object);
}

CoreResult<std::string> camera_keys_to_json(const CameraKeys& keys) {
    json object = json::object();
    for (const auto& [found, chosen] : keys) object[found] = chosen;
    return compact(object);
}

AudioLabels audio_labels_from_json(std::optional<std::string_view> text) {
    const auto value = parse_column(text, 2);
    if (!value || !value->is_object()) return {};
    AudioLabels labels;
    for (const auto& [camera, channels] : value->items()) {
        auto inner = string_members(channels);
        if (!inner) return {};
        labels.emplace(camera, std::move(*inner));
    }
    return labels;
}

CameraKeys camera_keys_from_json(std::optional<std::string_view> text) {
    const auto value = parse_column(text, 1);
    if (!value) return {};
    return string_members(*value).value_or(CameraKeys{});
}

}  // namespace ovik
