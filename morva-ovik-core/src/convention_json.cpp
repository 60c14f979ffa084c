/*
 * Turns a NameConvention into JSON and back, accepting two input shapes: an object with
 * "delimiter" and "segments", or a two-element array in that order. Text passes byte checks first,
 * then a parse that a DuplicateWatch follows event by event, and only then the shape checks on the
 * finished value. Both shapes end in read_parts, which gives a whole convention or nothing.
 * Callers that start from a parsed value skip the text checks and the watch.
 */
#include "convention_json.hpp"

#include <string>
#include <vector>

#include "text/utf8.hpp"

namespace ovik {
namespace {

// A segment is either a plain string or an object whose single member has the segment's name as
// key and null as value, so "Project" and {"Project":null} are looked up alike.
std::optional<Segment> read_segment(const nlohmann::json& value) {
    if (value.is_string()) return segment_from_name(value.get_ref<const std::string&>());
    if (value.is_object() && value.size() == 1 && value.begin().value().is_null()) {
        return segment_from_name(value.begin().key());
    }
    return std::nullopt;
}

// One bad segment refuses the whole convention, as dropping it would shift the meaning of those
// after it. An empty array passes and gives no segments.
std::optional<NameConvention> read_parts(const nlohmann::json& delimiter, const nlohmann::json& segments) {
    if (!delimiter.is_string() || !segments.is_array()) return std::nullopt;
    const std::optional<char32_t> character = single_character(delimiter.get_ref<const std::string&>());
    if (!character) return std::nullopt;
    NameConvention convention;
    convention.delimiter = *character;
    convention.segments.reserve(segments.size());
    for (const nlohmann::json& item : segments) {
        const std::optional<Segment> segment = read_segment(item);
        if (!segment) return std::nullopt;
        convention.segments.push_back(*segment);
    }
    return convention;
}

// Watches the parse for what a parsed value no longer shows: a known member of the top object
// given twice, and a segment object with more than one member.
struct DuplicateWatch {
    struct Frame {
        bool is_object = false;
        std::vector<std::string> keys;
        std::string current_key;
    };
    std::vector<Frame> frames;
    bool refused = false;

    // Depth 3 is a segment's place in both shapes: top value, segment list, segment. In
    // {"segments":[{"Project":null}]} the frames are object, array, object, and the top frame's
    // current_key tells this list from one under another member.
    bool is_segment_object() const {
        if (frames.size() != 3 || !frames[2].is_object || frames[1].is_object) return false;
        return !frames[0].is_object || frames[0].current_key == "segments";
    }

    bool operator()(int /*depth*/, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        switch (event) {
            case Event::object_start: frames.push_back({true, {}, {}}); break;
            case Event::array_start: frames.push_back({false, {}, {}}); break;
            case Event::object_end:
            case Event::array_end:
                if (!frames.empty()) frames.pop_back();
                break;
            case Event::key: {
                if (frames.empty() || !parsed.is_string()) break;
                const std::string& key = parsed.get_ref<const std::string&>();
                Frame& frame = frames.back();
                // Tested before the key is recorded, so the first key passes and a second one
                // refuses, even when it repeats the first and the parsed object would show size 1.
                if (is_segment_object() && !frame.keys.empty()) refused = true;
                if (frames.size() == 1 && (key == "delimiter" || key == "segments")) {
                    for (const std::string& seen : frame.keys) {
                        if (seen == key) refused = true;
                    }
                    frame.keys.push_back(key);
                } else if (is_segment_object()) {
                    frame.keys.push_back(key);
                }
                // Stays set while the member's value is parsed, which is how deeper frames learn
                // which top member they are inside.
                frame.current_key = key;
                break;
            }
            case Event::value: break;
        }
        // True keeps every value: the watch only takes notes, and from_json acts on refused after
        // the parse.
        return true;
    }
};

}  // namespace

nlohmann::ordered_json convention_to_json_value(const NameConvention& convention) {
    nlohmann::ordered_json value = nlohmann::ordered_json::object();
    value["delimiter"] = encode_utf8(convention.delimiter);
    nlohmann::ordered_json segments = nlohmann::ordered_json::array();
    for (const Segment segment : convention.segments) segments.push_back(std::string(segment_name(segment)));
    value["segments"] = std::move(segments);
    return value;
}

std::optional<NameConvention> convention_from_json_value(const nlohmann::json& value) {
    if (value.is_object()) {
        const auto delimiter = value.find("delimiter");
        const auto segments = value.find("segments");
        if (delimiter == value.end() || segments == value.end()) return std::nullopt;
        return read_parts(*delimiter, *segments);
    }
    // The array form needs exactly two elements, whereas the object form ignores members it does
    // not know.
    if (value.is_array() && value.size() == 2) return read_parts(value[0], value[1]);
    return std::nullopt;
}

std::string NameConvention::to_json() const {
    // The replace handler puts U+FFFD in place of invalid UTF-8, where the default handler would
    // throw.
    return convention_to_json_value(*this).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<NameConvention> NameConvention::from_json(std::string_view text) {
    // The JSON library skips a byte order mark; it is no JSON white space, so it fails here.
    if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
    // The reader takes a NUL byte for the end of its input, so text after one would go unseen.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    // Handed over by std::ref, since the parser's callback is held by value and a copy would keep
    // the refused flag to itself.
    DuplicateWatch watch;
    nlohmann::json value;
    try {
        value = nlohmann::json::parse(text, std::ref(watch), /*allow_exceptions=*/false);
    } catch (...) {
        return std::nullopt;
    }
    if (value.is_discarded() || watch.refused) return std::nullopt;
    return convention_from_json_value(value);
}

}  // namespace ovik
