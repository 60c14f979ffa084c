/*
 * Turns delimited names into labelled fields, either through a convention or through a fixed
 * underscore layout. The cutting is done by split_at, whose pieces are views into the caller's
 * text; both readers copy them into strings, so their results don't depend on the name staying
 * alive. A convention is built from an example name and a list of segments, then applied to other
 * names with the same piece-count test. Nothing is shared between calls except a constant name
 * table.
 */
#include "convention.hpp"

#include <algorithm>
#include <array>

#include "text/ascii_case.hpp"
#include "text/utf8.hpp"

namespace ovik {
namespace {

// Indexed by the enum's value and cast back from the index, so the order must match Segment
// exactly.
constexpr std::array<std::string_view, 8> kSegmentNames = {"Project", "Series",   "Date", "Camera",
                                                           "Rx",      "Timecode", "Take", "Ignore"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Holds for an empty text too, so head_then_digits accepts a bare head; guess_segment checks the
// token's size first where that matters.
bool all_digits(std::string_view text) { return std::all_of(text.begin(), text.end(), is_digit); }

// True when the upper-cased token begins with `head` and everything after it is digits.
bool head_then_digits(std::string_view token, std::string_view head) {
    // Keeps the loop below from reading past the end of a shorter token.
    if (token.size() < head.size()) return false;
    for (std::size_t i = 0; i < head.size(); ++i) {
        if (ascii_upper(token[i]) != head[i]) return false;
    }
    return all_digits(token.substr(head.size()));
}

}  // namespace

Segment next(Segment segment) {
    // Adding one is valid only while Ignore stays the last enumerator and the values run without
    // gaps.
    return segment == Segment::Ignore ? Segment::Project : static_cast<Segment>(static_cast<int>(segment) + 1);
}

std::string_view segment_name(Segment segment) { return kSegmentNames[static_cast<std::size_t>(segment)]; }

std::optional<Segment> segment_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kSegmentNames.size(); ++i) {
        if (kSegmentNames[i] == name) return static_cast<Segment>(i);
    }
    return std::nullopt;
}

// The first matching rule wins, so the order matters: "C12" is taken as Camera by its head, while
// "12h30m05s" reaches the unit-letter rule and becomes Timecode. That rule only asks that the
// three letters occur somewhere.
Segment guess_segment(std::string_view token, std::size_t index) {
    if (token.size() > 1 && head_then_digits(token, "S")) return Segment::Series;
    if (token.size() > 2 && (head_then_digits(token, "RX") || head_then_digits(token, "EP"))) return Segment::Rx;
    if (token.size() > 1 && head_then_digits(token, "C")) return Segment::Camera;
    const auto holds = [&](char c) { return token.find(c) != std::string_view::npos; };
    if (holds('h') && holds('m') && holds('s')) return Segment::Timecode;
    const bool has_digit = std::any_of(token.begin(), token.end(), is_digit);
    const bool only_time_chars =
        std::all_of(token.begin(), token.end(), [](char c) { return is_digit(c) || c == ':' || c == '.'; });
    // "240501" gives Date and "10.30" gives Timecode. has_digit is needed because all_of also
    // holds for an empty token or bare punctuation.
    if (has_digit && only_time_chars) return holds(':') || holds('.') ? Segment::Timecode : Segment::Date;
    if (index != 0 && token.size() < 3 && std::all_of(token.begin(), token.end(), is_letter)) return Segment::Camera;
    if (index != 0) return Segment::Ignore;
    return Segment::Project;
}

std::optional<char32_t> guess_delimiter(std::string_view name) {
    const auto dashes = std::count(name.begin(), name.end(), '-');
    const auto underscores = std::count(name.begin(), name.end(), '_');
    if (dashes == 0 && underscores == 0) return std::nullopt;
    return dashes > underscores ? U'-' : U'_';
}

std::vector<std::string_view> split_at(std::string_view text, std::string_view delimiter) {
    std::vector<std::string_view> pieces;
    // An empty delimiter would be found at start each time without moving it on, so the loop would
    // never end.
    if (delimiter.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t found = text.find(delimiter, start);
        if (found == std::string_view::npos) break;
        pieces.push_back(text.substr(start, found - start));
        start = found + delimiter.size();
    }
    // The rest after the last delimiter, empty when the text ends with one: "A__B_" at "_" gives
    // "A", "", "B", "".
    pieces.push_back(text.substr(start));
    return pieces;
}

std::optional<NameConvention> NameConvention::from_name(std::string_view name, std::vector<Segment> segments) {
    const std::optional<char32_t> delimiter = guess_delimiter(name);
    if (!delimiter) return std::nullopt;
    // The count uses only the winning delimiter: "A-B_C-D" has two dashes against one underscore,
    // so it splits into "A", "B_C", "D" and needs three segments.
    if (split_at(name, encode_utf8(*delimiter)).size() != segments.size()) return std::nullopt;
    return NameConvention{*delimiter, std::move(segments)};
}

std::optional<ConventionValues> split_by_convention(std::string_view name, const NameConvention& convention) {
    const std::vector<std::string_view> pieces = split_at(name, encode_utf8(convention.delimiter));
    // Equal sizes also make convention.segments[i] valid for every piece in the loop.
    if (pieces.size() != convention.segments.size()) return std::nullopt;
    ConventionValues values;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Stays null for Ignore, which drops the piece.
        std::optional<std::string>* field = nullptr;
        switch (convention.segments[i]) {
            case Segment::Project: field = &values.project; break;
            case Segment::Series: field = &values.series; break;
            case Segment::Date: field = &values.date; break;
            case Segment::Camera: field = &values.camera; break;
            case Segment::Rx: field = &values.rx; break;
            case Segment::Timecode: field = &values.timecode; break;
            case Segment::Take: field = &values.take; break;
            case Segment::Ignore: break;
        }
        if (field != nullptr) *field = std::string(pieces[i]);
    }
    return values;
}

std::string UnderscoreFields::timecode_without_units() const {
    std::string out;
    out.reserve(timecode.size());
    for (const char c : timecode) {
        // "10h20m30s" becomes "102030"; other characters, separators included, are kept.
        if (c != 'h' && c != 'm' && c != 's') out += c;
    }
    return out;
}

std::optional<UnderscoreFields> parse_underscore_fields(std::string_view name) {
    const std::vector<std::string_view> pieces = split_at(name, "_");
    // Guarantees that pieces[3] exists; pieces after it are not read.
    if (pieces.size() <= 3) return std::nullopt;
    UnderscoreFields fields;
    fields.prefix = pieces[0];
    fields.camera = pieces[1];
    fields.date = pieces[2];
    const std::vector<std::string_view> parts = split_at(pieces[3], "-");
    fields.timecode = parts[0];
    // For "10h20m30s-2-x" the take is "2" and "x" is dropped; a trailing dash gives a take that is
    // present but empty.
    if (parts.size() > 1) fields.take = std::string(parts[1]);
    return fields;
}

}  // namespace ovik
