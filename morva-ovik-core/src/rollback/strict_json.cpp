#include "rollback/strict_json.hpp"

#include <algorithm>
#include <iterator>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace ovik {
namespace {

using Json = nlohmann::json;

// Reads characters for the parser and remembers the last one read, so that an error found by the
// handler (a repeated key) can name where the reader stood.
struct TrackingIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* at = nullptr;
    const char** last_read = nullptr;

    reference operator*() const {
        *last_read = at;
        return *at;
    }
    TrackingIterator& operator++() {
        ++at;
        return *this;
    }
    TrackingIterator operator++(int) {
        TrackingIterator before = *this;
        ++at;
        return before;
    }
    bool operator==(const TrackingIterator& other) const { return at == other.at; }
};

std::string position(std::string_view text, std::size_t offset) {
    const std::string_view before = text.substr(0, offset);
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t line_start = before.rfind('\n');
    const std::size_t column = line_start == std::string_view::npos ? offset + 1 : offset - line_start;
    return fmt::format("line {}, column {}", line, column);
}

// The keys of one open object. Real objects hold a handful; an object with more than
// `max_object_keys` is refused, so a hostile one costs neither time nor memory.
class ObjectKeys {
public:
    // False when the key was already there.
    bool insert(const std::string& name) {
        if (std::find(keys_.begin(), keys_.end(), name) != keys_.end()) return false;
        keys_.push_back(name);
        return true;
    }
    std::size_t size() const { return keys_.size(); }
    // Emptied for the next object at this depth; the memory stays for it.
    void clear() { keys_.clear(); }

private:
    std::vector<std::string> keys_;
};

// Adapts the library's SAX interface to the caller's events, checking keys and depth on the way.
class StrictHandler {
public:
    StrictHandler(JsonEvents& events, std::string_view text, const char** last_read, std::size_t max_depth)
        : events_(events), text_(text), last_read_(last_read), max_depth_(max_depth) {}

    bool null() { return scalar(JsonValueKind::Null); }
    bool boolean(bool) { return scalar(JsonValueKind::Boolean); }
    bool number_integer(Json::number_integer_t) { return scalar(JsonValueKind::Number); }
    bool number_unsigned(Json::number_unsigned_t) { return scalar(JsonValueKind::Number); }
    bool number_float(Json::number_float_t, const Json::string_t&) { return scalar(JsonValueKind::Number); }
    bool string(Json::string_t& value) { return forward(events_.scalar(JsonValueKind::String, value)); }
    bool binary(Json::binary_t&) { return scalar(JsonValueKind::String); }  // never in JSON text
    bool start_object(std::size_t) {
        if (!deeper()) return false;
        if (keys_.size() < depth_) keys_.resize(depth_);
        keys_[depth_ - 1].clear();
        return forward(events_.start_object());
    }
    bool key(Json::string_t& name) {
        ObjectKeys& keys = keys_[depth_ - 1];
        if (keys.size() == max_object_keys) {
            error_ = fmt::format("more than {} keys in one object at {}", max_object_keys, here());
            return false;
        }
        if (!keys.insert(name)) {
            error_ = fmt::format("duplicate key \"{}\" at {}", name, here());
            return false;
        }
        return forward(events_.key(name));
    }
    bool end_object() {
        --depth_;
        return forward(events_.end_object());
    }
    bool start_array(std::size_t) {
        if (!deeper()) return false;
        return forward(events_.start_array());
    }
    bool end_array() {
        --depth_;
        return forward(events_.end_array());
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        std::string message = error.what();
        // Drop the library's "[json.exception.parse_error.101] " tag; keep the readable part.
        if (!message.empty() && message.front() == '[') {
            const std::size_t close = message.find("] ");
            if (close != std::string::npos) message.erase(0, close + 2);
        }
        error_ = std::move(message);
        return false;
    }

    const std::string& error() const { return error_; }

private:
    std::string here() const {
        const std::size_t offset = *last_read_ == nullptr ? 0 : static_cast<std::size_t>(*last_read_ - text_.data());
        return position(text_, offset);
    }
    bool deeper() {
        if (++depth_ <= max_depth_) return true;
        error_ = fmt::format("nesting deeper than {} levels at {}", max_depth_, here());
        return false;
    }
    bool scalar(JsonValueKind kind) {
        std::string none;
        return forward(events_.scalar(kind, none));
    }
    bool forward(bool go_on) {
        if (!go_on) error_ = events_.failure.empty() ? std::string("invalid value") : events_.failure;
        return go_on;
    }

    JsonEvents& events_;
    std::string_view text_;
    const char** last_read_;
    std::size_t max_depth_;
    std::size_t depth_ = 0;
    std::vector<ObjectKeys> keys_;  // by depth: the keys of the object open there
    std::string error_;
};

}  // namespace

const char* json_kind_word(JsonValueKind kind) {
    switch (kind) {
        case JsonValueKind::Null: return "null";
        case JsonValueKind::Boolean: return "a boolean";
        case JsonValueKind::Number: return "a number";
        case JsonValueKind::String: return "a string";
        case JsonValueKind::Object: return "an object";
        case JsonValueKind::Array: return "an array";
    }
    return "nothing";
}

std::expected<void, std::string> read_strict_json(std::string_view text, JsonEvents& events, std::size_t max_depth) {
    if (text.starts_with("\xEF\xBB\xBF")) {
        return std::unexpected(std::string("unexpected byte-order mark at line 1, column 1"));
    }
    // The library's reader takes a NUL byte for the end of its input and would accept whatever
    // follows it. No JSON text holds one (not even inside a string), so it is refused where it stands.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        return std::unexpected(fmt::format("unexpected NUL byte at {}", position(text, nul)));
    }
    const char* last_read = nullptr;
    StrictHandler handler(events, text, &last_read, max_depth);
    const TrackingIterator first{text.data(), &last_read};
    const TrackingIterator last{text.data() + text.size(), &last_read};
    bool ok = false;
    try {
        ok = Json::sax_parse(first, last, &handler, nlohmann::json::input_format_t::json, true, false);
    } catch (const std::exception& e) {  // the handlers do not throw; allocation might
        return std::unexpected(std::string(e.what()));
    }
    if (!ok) return std::unexpected(handler.error().empty() ? std::string("invalid JSON") : handler.error());
    return {};
}

}  // namespace ovik
