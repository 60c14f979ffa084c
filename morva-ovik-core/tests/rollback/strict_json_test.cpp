// The strict reader against the JSON library's own: the same texts accepted, the same events in the
// same order, for a table of the grammar's corners and for thousands of texts mutated at random;
// then what the strict reader refuses beyond the library, and how a text read in pieces reads as one
// held whole.

#include "rollback/strict_json.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ovik {
namespace {

using ::testing::HasSubstr;

// Records every event as one line of text.
class Recorder final : public JsonEvents {
public:
    std::vector<std::string> seen;

    // A string is recorded with its decoded text, other scalars by kind alone. The comparison
    // therefore shows that both readers saw a number, not that they read the same value.
    bool scalar(JsonValueKind kind, std::string& text) override {
        seen.push_back(kind == JsonValueKind::String ? "string " + text : json_kind_word(kind));
        return true;
    }
    bool start_object() override { return note("{"); }
    // The prefix keeps a key apart from a string value with the same text.
    bool key(std::string& name) override { return note("key " + name); }
    bool end_object() override { return note("}"); }
    bool start_array() override { return note("["); }
    bool end_array() override { return note("]"); }

private:
    // Returning true lets the reader go on, so a reading ends only at the end of the text or at a
    // fault.
    bool note(std::string event) {
        seen.push_back(std::move(event));
        return true;
    }
};

// The library's reader, its events written the same way.
class LibraryRecorder final : public nlohmann::json_sax<nlohmann::json> {
public:
    std::vector<std::string> seen;

    // These words must equal what json_kind_word gives for the same kind, or every text holding
    // such a value would seem to differ.
    bool null() override { return note("null"); }
    bool boolean(bool) override { return note("a boolean"); }
    // The library splits numbers over three callbacks where the strict reader has one kind. In the
    // table's row of allowed numbers, -0 arrives here, 12345678901234567890 as unsigned and 0.5 as
    // a float, and all three must record the same words.
    bool number_integer(number_integer_t) override { return note("a number"); }
    bool number_unsigned(number_unsigned_t) override { return note("a number"); }
    bool number_float(number_float_t, const string_t&) override { return note("a number"); }
    bool string(string_t& value) override { return note("string " + value); }
    // JSON text has no binary values; the library calls this only for its binary formats.
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return note("{"); }
    bool key(string_t& name) override { return note("key " + name); }
    bool end_object() override { return note("}"); }
    bool start_array(std::size_t) override { return note("["); }
    bool end_array() override { return note("]"); }
    // Keeps the text of the error, because differs_on_purpose searches it for the number overflow,
    // and returns false to stop the parse.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
        message = error.what();
        return false;
    }
    std::string message;

private:
    bool note(std::string event) {
        seen.push_back(std::move(event));
        return true;
    }
};

// The events include those seen before a fault, so a refused text may still have some. The message
// is empty when the text was accepted.
struct Reading {
    bool accepted = false;
    std::vector<std::string> events;
    std::string message;
};

Reading ours(std::string_view text) {
    Recorder recorder;
    auto read = read_strict_json(text, recorder, 64);
    return Reading{read.has_value(), recorder.seen, read ? std::string() : read.error()};
}

Reading library(std::string_view text) {
    LibraryRecorder recorder;
    bool accepted = false;
    try {
        // The last two arguments refuse anything after the first value and refuse comments, as
        // strict JSON does. An exception leaves accepted false and its text becomes the message.
        accepted = nlohmann::json::sax_parse(text, &recorder, nlohmann::json::input_format_t::json, true, false);
    } catch (const std::exception& e) {
        recorder.message = e.what();
    }
    return Reading{accepted, recorder.seen, recorder.message};
}

// The texts where the strict reader means to differ from the library: a key given twice, a
// byte-order mark, a NUL byte, a number too large for the library's double.
bool differs_on_purpose(const Reading& ours, const Reading& library) {
    // Works on the wording of the messages. If either reader rephrases one of these, the texts it
    // covers count as real differences and the comparison fails.
    return ours.message.find("duplicate key") != std::string::npos ||
           ours.message.find("byte-order mark") != std::string::npos ||
           ours.message.find("NUL byte") != std::string::npos ||
           library.message.find("number overflow") != std::string::npos;
}

// Whether the library accepted the text; nothing when the readers differ on purpose.
std::optional<bool> expect_as_the_library(std::string_view text, const char* why) {
    const Reading a = ours(text);
    const Reading b = library(text);
    // A purposeful difference ends the comparison before any check, and the empty result tells the
    // caller to count the text on neither side.
    if (differs_on_purpose(a, b)) return std::nullopt;
    EXPECT_EQ(a.accepted, b.accepted) << why << ": " << text << "\n ours: " << a.message << "\n library: " << b.message;
    // Events are compared only for accepted texts, since the two readers may notice a fault after
    // a different number of events.
    if (a.accepted && b.accepted) {
        EXPECT_EQ(a.events, b.events) << why << ": " << text;
    }
    return b.accepted;
}

TEST(StrictJson, ReadsTheGrammarAsTheJsonLibraryDoes) {
    struct Case {
        const char* text;
        const char* why;
    };
    // No row says whether its text is valid: the library's answer decides, and the words beside
    // each text serve only the failure message.
    const Case cases[] = {
        {R"({"runs": []})", "the smallest history"},
        {" \t\r\n{ \"a\" : [ 1 , -2.5e+3 , 0 , true , false , null ] } \n", "every kind of value and all white space"},
        {R"(["a\"b\\c\/d\b\f\n\r\t"])", "every two-letter escape"},
        {R"(["\u00e9\u6771\ud83c\udfac\u0000"])", "\\u escapes, a surrogate pair and U+0000"},
        {"[\"caf\xC3\xA9 \xE6\x9D\xB1 \xF0\x9F\x8E\xAC\"]", "UTF-8 kept as it is"},
        {R"(["\ud83c"])", "a high surrogate alone"},
        {R"(["\udfac"])", "a low surrogate alone"},
        {R"(["\ud83c\u0041"])", "a high surrogate before another character"},
        {R"(["\u12G4"])", "a \\u escape with a letter that is no hexadecimal digit"},
        {R"(["\x"])", "an unknown escape"},
        {"[\"a\tb\"]", "a tab inside a string"},
        {"[\"a\nb\"]", "a line break inside a string"},
        {R"([0, -0, 0.5, 1E5, 1e-5, 12345678901234567890])", "numbers that are allowed"},
        {R"([01])", "a leading zero"},
        {R"([1.])", "a point without digits"},
        {R"([.5])", "no digit before the point"},
        {R"([1e])", "an exponent without digits"},
        {R"([-])", "a minus alone"},
        {R"([+1])", "a plus sign"},
        {R"([tru])", "a literal cut short"},
        {R"([nulls])", "a literal with more after it"},
        {R"([1,])", "a comma before the end of an array"},
        {R"({"a": 1,})", "a comma before the end of an object"},
        {R"({"a" 1})", "no colon"},
        {R"({1: 2})", "a key that is no string"},
        {R"({"a": 1 "b": 2})", "no comma"},
        {R"([1 2])", "no comma in an array"},
        {R"({"a": [1, {"b": [[], {}]}]})", "nested containers"},
        {R"([] [])", "two values"},
        {"", "nothing"},
        {"   ", "white space only"},
        {R"("a string alone")", "a string as the whole text"},
        {R"({"a": "cut)", "a string cut short"},
        {R"([[[)", "containers left open"},
        {R"(]})", "a closing bracket first"},
    };
    for (const Case& c : cases) expect_as_the_library(c.text, c.why);
}

TEST(StrictJson, MutatedTextsReadAsTheJsonLibraryReadsThem) {
    // Each text of a small corpus, with a few characters replaced, inserted or deleted at random
    // (seeded): what one reader accepts the other accepts, with the same events.
    const std::vector<std::string> corpus = {
        R"({"runs": [{"created_utc": "2024-01-01T00:00:00Z", "operation": "move", "entries": [{"original_path": "/m/a.mxf", "new_path": "/m/b.mxf", "status": "Done", "error": null}]}]})",
        R"({"a": [1, -2.5e+3, true, false, null, "x\u00e9\n"], "b": {"c": []}})",
        R"(["\ud83c\udfac", 0, 10.25E-2, {"k": "v"}])",
    };
    const std::string alphabet = "{}[]:,\"\\ -+.0123456789eEtrufalsn\n\tu\x01\xC3\xA9";
    // The standard fixes the sequence of mt19937 for a given seed, and only the remainder is taken
    // from it, so each run of the test tries the same texts and a failure can be repeated.
    std::mt19937 random(20240501);
    int accepted = 0, refused = 0;
    for (int round = 0; round < 6000; ++round) {
        std::string text = corpus[random() % corpus.size()];
        const int changes = 1 + static_cast<int>(random() % 3);
        // Erasing could empty the text, and a remainder by a size of zero is undefined, so the
        // loop stops first.
        for (int i = 0; i < changes && !text.empty(); ++i) {
            const std::size_t at = random() % text.size();
            const char c = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
                case 0: text[at] = c; break;
                // The position is always below the size, so a character goes in before an existing
                // one and never after the last.
                case 1: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c); break;
                default: text.erase(at, 1);
            }
        }
        // Texts that differ on purpose have no value here and raise neither count, so the two may
        // add up to less than 6000.
        if (const auto read = expect_as_the_library(text, "a mutated text")) ++(*read ? accepted : refused);
        if (::testing::Test::HasFailure()) return;  // one mutated text tells enough
    }
    // Both ways are well tried.
    EXPECT_GT(accepted, 500);
    // Without a floor on both counts the test could pass while nearly all texts fell on one side.
    EXPECT_GT(refused, 500);
}

TEST(StrictJson, FaultsNameWhatWasFoundAndWhere) {
    struct Case {
        std::string text;
        const char* message;
    };
    // Lines and columns count from 1, and the end of the input is one past the last character: the
    // ten characters of the second text give column 11. A duplicate key is reported at its closing
    // quote, which is column 12 in the last row.
    const Case cases[] = {
        {"", "syntax error at line 1, column 1: unexpected end of input; expected a value"},
        {"{\"runs\": [", "syntax error at line 1, column 11: unexpected end of input; expected a value"},
        {"{\"runs\":\n  [] x}", "syntax error at line 2, column 6: unexpected 'x'; expected ',' or '}'"},
        {"{\"runs\": []} x", "syntax error at line 1, column 14: unexpected 'x' after the value"},
        {"[\"a\x01\"]", "syntax error at line 1, column 4: control character U+0001 in a string must be escaped"},
        {"{\"a\": \"cut", "syntax error at line 1, column 11: missing closing quote"},
        {"\xEF\xBB\xBF{}", "unexpected byte-order mark at line 1, column 1"},
        {"[1]\n\xC0", "ill-formed UTF-8 at line 2, column 1"},
        {"{\"a\": 1, \"a\": 2}", "duplicate key \"a\" at line 1, column 12"},
    };
    for (const Case& c : cases) EXPECT_EQ(ours(c.text).message, c.message) << c.text;
}

// Hands the text out a few bytes at a time.
class SmallPieces final : public JsonPieces {
public:
    // Holds a view, so the text must outlive this object. The size must be above zero, or each
    // piece would be empty from the start.
    SmallPieces(std::string_view text, std::size_t size) : text_(text), size_(size) {}
    std::string_view next_piece() override {
        const std::string_view piece = text_.substr(0, size_);
        // Removes what was really handed out, since the last piece may be shorter than size_ and
        // removing more than is left is undefined. Once the text is used up, further calls return
        // an empty piece.
        text_.remove_prefix(piece.size());
        return piece;
    }

private:
    std::string_view text_;
    std::size_t size_;
};

TEST(StrictJson, ATextInSmallPiecesReadsAsTheTextHeldWhole) {
    // The texts cover an accepted one, a duplicate key on the second line, an input cut short and
    // a NUL byte. The last needs its length given, 12 characters, a line break, the NUL and two
    // more making 16, because a plain literal would end at the NUL.
    const std::vector<std::string> texts = {
        R"({"runs": [{"created_utc": "t", "entries": [{"original_path": "/a\u00e9\ud83c\udfac.mxf", "new_path": "/b.mxf", "status": "Done"}]}],
 "x": [1.5e-3, -0, true, false, null, "tab\tthere"]})",
        "{\"runs\": [],\n  \"runs\": []}",
        "{\"runs\": [\n 1,\n 2",
        std::string("{\"runs\": []}\n\0{}", 16),
    };
    for (const std::string& text : texts) {
        const Reading whole = ours(text);
        // Size 1 puts a break between all bytes. The surrogate pair takes twelve characters as
        // escapes, so even pieces of 7 always split it, and the reader has to carry its state
        // across.
        for (std::size_t size = 1; size <= 7; ++size) {
            // Reading uses up the pieces and the recorder only appends, so each size needs a new
            // one of both.
            SmallPieces pieces(text, size);
            Recorder recorder;
            auto read = read_strict_json(pieces, recorder, 64);
            EXPECT_EQ(read.has_value(), whole.accepted) << size << ": " << text;
            EXPECT_EQ(recorder.seen, whole.events) << size << ": " << text;
            // Equal messages mean that line and column are counted over the whole text and do not
            // start again with each piece.
            EXPECT_EQ(read ? std::string() : read.error(), whole.message) << size << ": " << text;
        }
    }
}

}  // namespace
}  // namespace ovik
