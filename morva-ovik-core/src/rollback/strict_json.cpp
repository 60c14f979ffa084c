#include "rollback/strict_json.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace ovik {
namespace {

using Json = nlohmann::json;

std::string position_text(std::size_t line, std::size_t column) {
    return fmt::format("line {}, column {}", line, column);
}

// The line breaks in the text, eight bytes at a time: the reader counts those of every piece it
// leaves behind (history_read_bench).
std::size_t count_newlines(std::string_view text) {
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Fu;
    constexpr std::uint64_t newlines = 0x0A0A0A0A0A0A0A0Au;
    std::size_t count = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, sizeof word);
        const std::uint64_t x = word ^ newlines;  // a zero byte where a line break was
        // The high bit of each byte that is zero, and of no other; shifted to the byte's low bit, the
        // multiplication sums the eight of them into the top byte.
        const std::uint64_t zero = ~(((x & low7) + low7) | x | low7);
        count += static_cast<std::size_t>(((zero >> 7) * 0x0101010101010101u) >> 56);
    }
    for (; i < text.size(); ++i) count += text[i] == '\n';
    return count;
}

// The text as the library's parser reads it: one character at a time across the pieces. Reading a
// character costs what it costs in a text held whole (history_read_bench): where the last one read
// stands (for an error the handler finds, a repeated key) follows from where the cursor stands, and
// lines are counted only for a piece left behind or when a position is asked for. A NUL byte ends
// the text where it stands: no JSON text holds one, and the library's reader would take it for the
// end of its input and accept whatever followed. A stretch of more than max_json_stretch characters
// between two events ends it too, found at the next event or, while it goes on, at the next piece.
class PieceCursor {
public:
    explicit PieceCursor(JsonPieces& pieces) : pieces_(pieces) {}

    bool at_end() { return at_ == end_ && !fetch(); }
    char read() const { return *at_; }
    void advance() { ++at_; }

    // The parser handed on a value or a bracket; false when the stretch before it was too long.
    bool mark_event() {
        const std::size_t now = offset();
        if (now - event_at_ > max_json_stretch) overlong_ = true;
        event_at_ = now;
        return !overlong_;
    }
    bool stopped_overlong() const { return overlong_; }

    bool starts_with_bom() {
        if (at_ == end_) fetch();
        return std::string_view(at_, static_cast<std::size_t>(end_ - at_)).starts_with("\xEF\xBB\xBF");
    }
    // True once the reader has come to a NUL byte.
    bool stopped_at_nul() const { return nul_ != nullptr && at_ == nul_; }
    std::string nul_position() const { return position_of(nul_); }
    // The parser reads a character and steps past it at once: the last one read is the one before.
    std::string last_read_position() const {
        if (at_ != piece_) return position_of(at_ - 1);
        return position_text(left_behind_.first, left_behind_.second);
    }

private:
    std::size_t offset() const { return piece_offset_ + static_cast<std::size_t>(at_ - piece_); }

    // Moves on to the next piece; false at the end of the text.
    bool fetch() {
        if (nul_ != nullptr || finished_ || overlong_) return false;
        if (piece_size_ > 0) {
            const std::string_view done(piece_, piece_size_);
            const std::size_t last = piece_offset_ + piece_size_ - 1;
            left_behind_ = position_of(done.substr(0, piece_size_ - 1), last);
            lines_before_ += count_newlines(done);
            if (const std::size_t newline = done.rfind('\n'); newline != std::string_view::npos) {
                last_newline_ = piece_offset_ + newline;
            }
        }
        piece_offset_ += piece_size_;
        if (piece_offset_ - event_at_ > max_json_stretch) {
            overlong_ = true;  // the library would keep the whole of a value this long
            piece_ = at_ = end_ = nullptr;
            piece_size_ = 0;
            return false;
        }
        const std::string_view piece = pieces_.next_piece();
        piece_ = at_ = end_ = piece.data();
        piece_size_ = piece.size();
        if (piece.empty()) {
            finished_ = true;
            return false;
        }
        end_ = piece_ + piece_size_;
        if (const void* nul = std::memchr(piece_, '\0', piece_size_)) end_ = nul_ = static_cast<const char*>(nul);
        return at_ != end_;
    }

    // "line L, column C" of a character of the current piece: the column counts from 1 after the
    // last line break before it.
    std::string position_of(const char* at) const {
        const auto [line, column] = position_of(std::string_view(piece_, static_cast<std::size_t>(at - piece_)),
                                                piece_offset_ + static_cast<std::size_t>(at - piece_));
        return position_text(line, column);
    }
    // The line and column of the character at `offset`, which follows `before`, the current piece's
    // text before it.
    std::pair<std::size_t, std::size_t> position_of(std::string_view before, std::size_t offset) const {
        std::size_t newline = last_newline_;
        if (const std::size_t in_piece = before.rfind('\n'); in_piece != std::string_view::npos) {
            newline = piece_offset_ + in_piece;
        }
        const std::size_t column = newline == std::string_view::npos ? offset + 1 : offset - newline;
        return {1 + lines_before_ + count_newlines(before), column};
    }

    JsonPieces& pieces_;
    const char* piece_ = nullptr;
    std::size_t piece_size_ = 0;
    const char* at_ = nullptr;
    const char* end_ = nullptr;
    const char* nul_ = nullptr;
    bool finished_ = false;
    bool overlong_ = false;
    std::size_t event_at_ = 0;      // where the last event was handed on
    std::size_t piece_offset_ = 0;  // where the current piece begins in the whole text
    std::size_t lines_before_ = 0;  // line breaks before it
    std::size_t last_newline_ = std::string_view::npos;  // offset of the last of them
    std::pair<std::size_t, std::size_t> left_behind_{1, 1};  // line and column of the last character left behind
};

// Hands the cursor's characters to the library's parser.
struct CursorIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    PieceCursor* cursor = nullptr;  // none: the end

    char operator*() const { return cursor->read(); }
    CursorIterator& operator++() {
        cursor->advance();
        return *this;
    }
    CursorIterator operator++(int) {
        CursorIterator before = *this;
        cursor->advance();
        return before;
    }
    bool operator==(const CursorIterator& other) const { return ended() == other.ended(); }

private:
    bool ended() const { return cursor == nullptr || cursor->at_end(); }
};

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
    StrictHandler(JsonEvents& events, PieceCursor& cursor, std::size_t max_depth)
        : events_(events), cursor_(cursor), max_depth_(max_depth) {}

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
    std::string here() const { return cursor_.last_read_position(); }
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
        if (!cursor_.mark_event()) return false;
        if (!go_on) error_ = events_.failure.empty() ? std::string("invalid value") : events_.failure;
        return go_on;
    }

    JsonEvents& events_;
    PieceCursor& cursor_;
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

std::expected<void, std::string> read_strict_json(JsonPieces& text, JsonEvents& events, std::size_t max_depth) {
    PieceCursor cursor(text);
    if (cursor.starts_with_bom()) return std::unexpected(std::string("unexpected byte-order mark at line 1, column 1"));
    StrictHandler handler(events, cursor, max_depth);
    bool ok = false;
    try {
        ok = Json::sax_parse(CursorIterator{&cursor}, CursorIterator{}, &handler, nlohmann::json::input_format_t::json,
                             true, false);
    } catch (const std::exception& e) {  // the handlers do not throw; allocation might
        return std::unexpected(std::string(e.what()));
    }
    // The parser took the NUL byte for the end of the text: whatever it made of that, the NUL is
    // the fault.
    if (cursor.stopped_at_nul()) return std::unexpected(fmt::format("unexpected NUL byte at {}", cursor.nul_position()));
    if (cursor.stopped_overlong()) {
        return std::unexpected(fmt::format("a value or white space longer than {} KiB at {}", max_json_stretch >> 10,
                                           cursor.last_read_position()));
    }
    if (!ok) return std::unexpected(handler.error().empty() ? std::string("invalid JSON") : handler.error());
    return {};
}

std::expected<void, std::string> read_strict_json(std::string_view text, JsonEvents& events, std::size_t max_depth) {
    WholeJsonText whole(text);
    return read_strict_json(whole, events, max_depth);
}

}  // namespace ovik
