#pragma once

// A strict JSON reader of our own, which hands its events to the caller instead of building a
// document: a byte-order mark, a NUL byte, a key given twice in one object, an object of
// very many keys, nesting deeper than the caller allows, a value or a stretch of white space longer
// than max_json_stretch and any text after the value are errors, and every error of the text itself
// names its line and column. Reading keeps no more than the open
// objects' keys and the piece of text being read, so its memory follows what the caller keeps, not
// the size of the text.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace ovik {

// What the reader found where a value stands.
enum class JsonValueKind { Null, Boolean, Number, String, Object, Array };

// "null", "a boolean", "a number", "a string", "an object", "an array": for messages.
const char* json_kind_word(JsonValueKind kind);

// The caller's side of a reading. A handler that returns false stops the reading; its `failure` is
// then the reading's error.
class JsonEvents {
public:
    virtual ~JsonEvents() = default;
    // A value that is not an object or an array; `text` holds a string value, else it is empty.
    virtual bool scalar(JsonValueKind kind, std::string& text) = 0;
    virtual bool start_object() = 0;
    virtual bool key(std::string& name) = 0;
    virtual bool end_object() = 0;
    virtual bool start_array() = 0;
    virtual bool end_array() = 0;

    std::string failure;
};

// Objects with more keys than this are refused: a record has a handful.
inline constexpr std::size_t max_object_keys = 64;

// The most characters read between two events (one value, or the white space and punctuation
// between two): a path or an error text takes a few KiB at most. The reader keeps the text of a
// value whole while it reads it, so a longer one is refused before it takes more memory, and a long
// stretch of white space is refused early.
inline constexpr std::size_t max_json_stretch = std::size_t{1} << 20;

// Where the reader takes its text from, one piece after another, each of whole UTF-8 characters (the
// source checks them). A large text need not be held whole: a history file is read a piece at a time
// (rollback/history_io.hpp).
class JsonPieces {
public:
    virtual ~JsonPieces() = default;
    // The next piece, empty at the end of the text. A source that fails ends its text there and
    // keeps the failure itself; the reading then stops as it would at the end of the text.
    virtual std::string_view next_piece() = 0;
};

// Reads the text, handing each event to `events`; objects and arrays nested deeper than `max_depth`
// stop the reading at once. A fault of the text reads "syntax error at line L, column C: " and what
// was found where something else was expected.
std::expected<void, std::string> read_strict_json(JsonPieces& text, JsonEvents& events, std::size_t max_depth);
std::expected<void, std::string> read_strict_json(std::string_view text, JsonEvents& events, std::size_t max_depth);

}  // namespace ovik
