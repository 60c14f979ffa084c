#include "rollback/strict_json.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "text/utf8.hpp"

namespace ovik {
namespace {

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

// The text as the parser reads it, across the pieces. Reading a character costs what it costs in a
// text held whole (history_read_bench): where the last one read stands (for an error the handler
// finds, a repeated key) follows from where the cursor stands, and lines are counted only for a piece
// left behind or when a position is asked for. A NUL byte ends
// the text where it stands: no JSON text holds one, and a reader that stopped at it would accept
// whatever followed. A stretch of more than max_json_stretch characters
// between two events ends it too, found at the next event or, while it goes on, at the next piece.
class PieceCursor {
public:
    explicit PieceCursor(JsonPieces& pieces) : pieces_(pieces) {}

    // True while there is a character to read (moving on to the next piece when this one is done).
    bool more() { return at_ != end_ || fetch(); }
    char peek() const { return *at_; }
    void skip() { ++at_; }
    // The rest of the current piece, for a loop that reads many characters at once; move_to says how
    // far it got.
    const char* at() const { return at_; }
    const char* end() const { return end_; }
    void move_to(const char* at) { at_ = at; }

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
    // Where the cursor stands: the character that comes next, or the place after the last one.
    std::string position() const { return position_of(at_); }
    // The character the reader has just stepped past.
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
            overlong_ = true;  // the reader keeps a value's text whole: one this long is refused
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

// Hands the parser's events on to the caller's, checking keys and depth on the way.
class StrictHandler {
public:
    StrictHandler(JsonEvents& events, PieceCursor& cursor, std::size_t max_depth)
        : events_(events), cursor_(cursor), max_depth_(max_depth) {}

    bool scalar(JsonValueKind kind) {
        std::string none;
        return forward(events_.scalar(kind, none));
    }
    bool string(std::string& value) { return forward(events_.scalar(JsonValueKind::String, value)); }
    bool start_object() {
        if (!deeper()) return false;
        if (keys_.size() < depth_) keys_.resize(depth_);
        keys_[depth_ - 1].clear();
        return forward(events_.start_object());
    }
    bool key(std::string& name) {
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
    bool start_array() {
        if (!deeper()) return false;
        return forward(events_.start_array());
    }
    bool end_array() {
        --depth_;
        return forward(events_.end_array());
    }
    // A fault of the text itself, found where the cursor stands.
    bool syntax_error(std::string_view what) {
        error_ = fmt::format("syntax error at {}: {}", cursor_.position(), what);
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

// A JSON reader of its own, in one pass over the pieces: the JSON library's reader spends on each
// character more than the whole of the rest of a history's reading (history_read_bench), and its
// texts are read as runs of plain characters at a time here. Values are handed to the handler as
// they end; a container's nesting is kept on a stack, so no text nests deeper than the memory of
// one small entry per level.
class Parser {
public:
    Parser(PieceCursor& text, StrictHandler& handler) : text_(text), handler_(handler) {}

    bool parse() {
        skip_space();
        for (;;) {
            if (!value()) return false;
            if (!after_value()) return false;
            if (open_.empty()) return true;
        }
    }

private:
    enum class Open : char { Object, Array };

    // One value, or the opening of a container with what follows up to its first value.
    bool value() {
        for (;;) {
            if (!text_.more()) return handler_.syntax_error("unexpected end of input; expected a value");
            switch (const char c = text_.peek()) {
                case '{':
                    text_.skip();
                    if (!handler_.start_object()) return false;
                    open_.push_back(Open::Object);
                    skip_space();
                    if (text_.more() && text_.peek() == '}') {
                        text_.skip();
                        open_.pop_back();
                        return handler_.end_object();
                    }
                    if (!key()) return false;
                    continue;
                case '[':
                    text_.skip();
                    if (!handler_.start_array()) return false;
                    open_.push_back(Open::Array);
                    skip_space();
                    if (text_.more() && text_.peek() == ']') {
                        text_.skip();
                        open_.pop_back();
                        return handler_.end_array();
                    }
                    continue;
                case '"':
                    text_.skip();
                    return string() && handler_.string(token_);
                case 't': return literal("true") && handler_.scalar(JsonValueKind::Boolean);
                case 'f': return literal("false") && handler_.scalar(JsonValueKind::Boolean);
                case 'n': return literal("null") && handler_.scalar(JsonValueKind::Null);
                default:
                    if (c == '-' || (c >= '0' && c <= '9')) return number() && handler_.scalar(JsonValueKind::Number);
                    return handler_.syntax_error(fmt::format("unexpected {}; expected a value", shown(c)));
            }
        }
    }

    // After a value: the containers it closes, up to the comma before the next value (and, in an
    // object, that value's key), or the end of the text.
    bool after_value() {
        for (;;) {
            skip_space();
            if (open_.empty()) {
                if (!text_.more()) return true;
                return handler_.syntax_error(fmt::format("unexpected {} after the value", shown(text_.peek())));
            }
            const bool object = open_.back() == Open::Object;
            const char* expected = object ? "',' or '}'" : "',' or ']'";
            if (!text_.more()) {
                return handler_.syntax_error(fmt::format("unexpected end of input; expected {}", expected));
            }
            const char c = text_.peek();
            if (c == ',') {
                text_.skip();
                skip_space();
                return !object || key();
            }
            if (c != (object ? '}' : ']')) {
                return handler_.syntax_error(fmt::format("unexpected {}; expected {}", shown(c), expected));
            }
            text_.skip();
            open_.pop_back();
            if (!(object ? handler_.end_object() : handler_.end_array())) return false;
        }
    }

    // A key, its colon and the space up to its value.
    bool key() {
        if (!text_.more()) return handler_.syntax_error("unexpected end of input; expected a key");
        if (text_.peek() != '"') {
            return handler_.syntax_error(fmt::format("unexpected {}; expected a key", shown(text_.peek())));
        }
        text_.skip();
        if (!string() || !handler_.key(token_)) return false;
        skip_space();
        if (!text_.more()) return handler_.syntax_error("unexpected end of input; expected ':'");
        if (text_.peek() != ':') {
            return handler_.syntax_error(fmt::format("unexpected {}; expected ':'", shown(text_.peek())));
        }
        text_.skip();
        skip_space();
        return true;
    }

    void skip_space() {
        while (text_.more()) {
            const char* at = text_.at();
            const char* end = text_.end();
            while (at != end && (*at == ' ' || *at == '\n' || *at == '\r' || *at == '\t')) ++at;
            text_.move_to(at);
            if (at != end) return;
        }
    }

    // The rest of a string whose opening quote has been read, into token_.
    bool string() {
        token_.clear();
        for (;;) {
            if (!text_.more()) return handler_.syntax_error("missing closing quote");
            const char* start = text_.at();
            const char* end = text_.end();
            const char* at = start;
            while (at != end && *at != '"' && *at != '\\' && static_cast<unsigned char>(*at) >= 0x20) ++at;
            token_.append(start, static_cast<std::size_t>(at - start));
            text_.move_to(at);
            if (at == end) continue;
            if (*at == '"') {
                text_.skip();
                return true;
            }
            if (*at != '\\') {
                return handler_.syntax_error(fmt::format("control character U+{:04X} in a string must be escaped",
                                                         static_cast<unsigned>(*at)));
            }
            text_.skip();
            if (!escape()) return false;
        }
    }

    // An escape whose backslash has been read.
    bool escape() {
        if (!text_.more()) return handler_.syntax_error("missing closing quote");
        const char c = text_.peek();
        const char* plain = nullptr;
        switch (c) {
            case '"': plain = "\""; break;
            case '\\': plain = "\\"; break;
            case '/': plain = "/"; break;
            case 'b': plain = "\b"; break;
            case 'f': plain = "\f"; break;
            case 'n': plain = "\n"; break;
            case 'r': plain = "\r"; break;
            case 't': plain = "\t"; break;
            case 'u': break;
            default: return handler_.syntax_error(fmt::format("invalid escape \\{} in a string", shown_plain(c)));
        }
        text_.skip();
        if (plain != nullptr) {
            token_ += *plain;
            return true;
        }
        char32_t unit = 0;
        if (!hex4(unit)) return false;
        if (unit >= 0xDC00 && unit <= 0xDFFF) return handler_.syntax_error("unpaired surrogate in a \\u escape");
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            char32_t low = 0;
            if (!text_.more() || text_.peek() != '\\') {
                return handler_.syntax_error("unpaired surrogate in a \\u escape");
            }
            text_.skip();
            if (!text_.more() || text_.peek() != 'u') {
                return handler_.syntax_error("unpaired surrogate in a \\u escape");
            }
            text_.skip();
            if (!hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return handler_.syntax_error("unpaired surrogate in a \\u escape");
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        token_ += encode_utf8(unit);
        return true;
    }

    bool hex4(char32_t& unit) {
        for (int i = 0; i < 4; ++i) {
            if (!text_.more()) return handler_.syntax_error("missing closing quote");
            const char c = text_.peek();
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) {
                return handler_.syntax_error(
                    fmt::format("unexpected {} in a \\u escape; expected a hexadecimal digit", shown(c)));
            }
            unit = unit * 16 + static_cast<char32_t>(digit);
            text_.skip();
        }
        return true;
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)? : only its kind is handed on.
    bool number() {
        if (text_.peek() == '-') text_.skip();
        if (!text_.more() || !digit()) return handler_.syntax_error("invalid number; expected a digit");
        if (text_.peek() == '0') {
            text_.skip();
        } else {
            skip_digits();
        }
        if (text_.more() && text_.peek() == '.') {
            text_.skip();
            if (!text_.more() || !digit()) return handler_.syntax_error("invalid number; expected a digit after '.'");
            skip_digits();
        }
        if (text_.more() && (text_.peek() == 'e' || text_.peek() == 'E')) {
            text_.skip();
            if (text_.more() && (text_.peek() == '+' || text_.peek() == '-')) text_.skip();
            if (!text_.more() || !digit()) {
                return handler_.syntax_error("invalid number; expected a digit in the exponent");
            }
            skip_digits();
        }
        return true;
    }
    bool digit() const { return text_.peek() >= '0' && text_.peek() <= '9'; }
    void skip_digits() {
        while (text_.more() && digit()) text_.skip();
    }

    bool literal(std::string_view word) {
        for (const char expected : word) {
            if (!text_.more() || text_.peek() != expected) {
                return handler_.syntax_error(fmt::format("invalid literal; expected {}", word));
            }
            text_.skip();
        }
        return true;
    }

    // A character for a message: itself in quotes when it is plain ASCII, else its byte value.
    static std::string shown(char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte < 0x7F ? fmt::format("'{}'", c) : fmt::format("byte 0x{:02X}", byte);
    }
    static std::string shown_plain(char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte < 0x7F ? std::string(1, c) : fmt::format("(byte 0x{:02X})", byte);
    }

    PieceCursor& text_;
    StrictHandler& handler_;
    std::vector<Open> open_;
    std::string token_;  // the string being read; its room is kept for the next one
};

// A text held whole, as one piece.
class WholeJsonText final : public JsonPieces {
public:
    explicit WholeJsonText(std::string_view text) : text_(text) {}
    std::string_view next_piece() override {
        const std::string_view piece = text_;
        text_ = {};
        return piece;
    }

private:
    std::string_view text_;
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
        ok = Parser(cursor, handler).parse();
    } catch (const std::exception& e) {  // the handlers do not throw; allocation might
        return std::unexpected(std::string(e.what()));
    }
    // The reader took the NUL byte for the end of the text: whatever it made of that, the NUL is the
    // fault.
    if (cursor.stopped_at_nul()) {
        return std::unexpected(fmt::format("unexpected NUL byte at {}", cursor.nul_position()));
    }
    if (cursor.stopped_overlong()) {
        return std::unexpected(fmt::format("a value or white space longer than {} KiB at {}", max_json_stretch >> 10,
                                           cursor.last_read_position()));
    }
    if (!ok) return std::unexpected(handler.error().empty() ? std::string("invalid JSON") : handler.error());
    return {};
}

std::expected<void, std::string> read_strict_json(std::string_view text, JsonEvents& events, std::size_t max_depth) {
    // The pieces of a file are checked as they are read; a text held whole is checked here.
    if (!is_valid_utf8(text)) {
        std::size_t bad = 0;
        while (bad < text.size() && utf8_char_length(text, bad) > 0) bad += utf8_char_length(text, bad);
        const std::string_view before = text.substr(0, bad);
        const std::size_t newline = before.rfind('\n');
        return std::unexpected(fmt::format("ill-formed UTF-8 at {}",
                                           position_text(1 + count_newlines(before),
                                                         newline == std::string_view::npos ? bad + 1 : bad - newline)));
    }
    WholeJsonText whole(text);
    return read_strict_json(whole, events, max_depth);
}

}  // namespace ovik
