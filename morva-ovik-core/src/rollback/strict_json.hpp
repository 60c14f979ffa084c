#pragma once

// A JSON reader stricter than the library's default, which hands its events to the caller instead of
// building a document: a byte-order mark, a NUL byte, a key given twice in one object, an object of very many keys, nesting deeper
// than the caller allows and any text after the value are errors, and every error of the text itself
// names its line and column. Reading keeps no more than the open objects' keys, so its memory follows
// what the caller keeps, not the size of the text.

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

// Reads the text, handing each event to `events`; objects and arrays nested deeper than `max_depth`
// stop the reading at once.
std::expected<void, std::string> read_strict_json(std::string_view text, JsonEvents& events, std::size_t max_depth);

}  // namespace ovik
