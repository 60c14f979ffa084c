#include "rollback/strict_json.hpp"

#include <algorithm>
#include <iterator>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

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

// Builds the document like the library's own handler and refuses a key repeated in one object.
class StrictHandler {
public:
    StrictHandler(Json& root, std::string_view text, const char** last_read)
        : dom_(root, false), text_(text), last_read_(last_read) {}

    bool null() { return dom_.null(); }
    bool boolean(bool value) { return dom_.boolean(value); }
    bool number_integer(Json::number_integer_t value) { return dom_.number_integer(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return dom_.number_unsigned(value); }
    bool number_float(Json::number_float_t value, const Json::string_t& raw) { return dom_.number_float(value, raw); }
    bool string(Json::string_t& value) { return dom_.string(value); }
    bool binary(Json::binary_t& value) { return dom_.binary(value); }
    bool start_object(std::size_t size) {
        keys_.emplace_back();
        return dom_.start_object(size);
    }
    bool key(Json::string_t& name) {
        if (!keys_.back().insert(name).second) {
            const std::size_t offset = *last_read_ == nullptr ? 0 : static_cast<std::size_t>(*last_read_ - text_.data());
            error_ = fmt::format("duplicate key \"{}\" at {}", name, position(text_, offset));
            return false;
        }
        return dom_.key(name);
    }
    bool end_object() {
        keys_.pop_back();
        return dom_.end_object();
    }
    bool start_array(std::size_t size) { return dom_.start_array(size); }
    bool end_array() { return dom_.end_array(); }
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
    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::string_view text_;
    const char** last_read_;
    std::vector<std::unordered_set<std::string>> keys_;
    std::string error_;
};

}  // namespace

std::expected<nlohmann::json, std::string> parse_strict_json(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) {
        return std::unexpected(std::string("unexpected byte-order mark at line 1, column 1"));
    }
    // The library's reader takes a NUL byte for the end of its input and would accept whatever
    // follows it. No JSON text holds one (not even inside a string), so it is refused where it stands.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        return std::unexpected(fmt::format("unexpected NUL byte at {}", position(text, nul)));
    }
    Json root;
    const char* last_read = nullptr;
    StrictHandler handler(root, text, &last_read);
    const TrackingIterator first{text.data(), &last_read};
    const TrackingIterator last{text.data() + text.size(), &last_read};
    bool ok = false;
    try {
        ok = Json::sax_parse(first, last, &handler, nlohmann::json::input_format_t::json, true, false);
    } catch (const std::exception& e) {  // the handlers do not throw; allocation might
        return std::unexpected(std::string(e.what()));
    }
    if (!ok) {
        return std::unexpected(handler.error().empty() ? std::string("invalid JSON") : handler.error());
    }
    return root;
}

}  // namespace ovik
