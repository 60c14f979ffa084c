#pragma once

// Writes the header metadata of an MXF file as a RegXML document (SMPTE ST 2001-1): every set and
// every property an element named by the dictionary's symbol in the register's namespace, strongly
// referenced sets written inside the property that references them, starting from the Preface.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "smpte/dictionary.hpp"

namespace mxf_regxml {

// A random-access source of the file's bytes.
class Reader {
public:
    virtual ~Reader() = default;
    // Reads up to buffer.size() bytes at offset; returns how many were read (0 at the end), or the
    // system's message.
    virtual std::expected<std::size_t, std::string> read_at(std::uint64_t offset, std::span<std::uint8_t> buffer) = 0;
    // The number of bytes in the source.
    virtual std::uint64_t size() const = 0;
};

// Limits that keep hostile input from costing unbounded time or memory. Every limit that is hit
// ends the conversion with an error naming it.
struct Options {
    std::uint64_t partition_search_limit = 65'536;   // last byte position tried for the partition pack key
    std::uint64_t max_value_length = 16 * 1024 * 1024;  // largest KLV value or property read
    std::uint64_t max_header_bytes = 256 * 1024 * 1024;  // header metadata read at most, every set's key and
                                                          // length counted with its value
    std::size_t max_sets = 1'000'000;                 // local sets kept, empty ones included
    std::size_t max_depth = 64;                       // nesting of sets and values in the document
    std::size_t max_output_bytes = 64 * 1024 * 1024;  // size of the document written
    // Properties, by element label, whose values are read and checked as always but left out of the
    // document with their element: a reader that never looks inside them (the Preface's Dictionary
    // of definitions, most of an editing system's header) is spared writing and reading them. The
    // failures are the same with or without them.
    std::vector<smpte::UL> unwritten_properties;
};

// Receives the document as the converter writes it, in document order. The text writer behind
// convert(..., std::string&, ...) is one sink; a reader that builds its element tree directly,
// without a second pass over text, is another.
class DocumentSink {
public:
    struct Attribute {
        std::string_view name_space;
        std::string_view name;
        std::string_view value;  // UTF-8 as the file holds it
    };

    virtual ~DocumentSink() = default;
    // False for a sink that has no use for attributes (the sets' uid): they are then not worked out.
    virtual bool takes_attributes() const { return true; }
    // False for a sink that drops comments: the notes on unknown, malformed and missing values are
    // then not composed at all (their hex dumps cost more than the rest of such a property).
    virtual bool takes_comments() const { return true; }
    // False for the elements named `name` whose text the sink has no use for: they come as empty
    // elements, their values checked but not formatted. Asked once per name and conversion.
    virtual bool takes_text(std::string_view /*name*/) const { return true; }
    // False for the elements named `name` that the sink would drop when they come without content:
    // they are then not handed to empty_element at all. Asked once per name and conversion.
    virtual bool takes_empty(std::string_view /*name*/) const { return true; }
    // Non-null for a sink whose answers to takes_text and takes_empty depend on the name alone:
    // sinks that give the same address answer alike, and the converter remembers their answers on
    // its thread from one conversion to the next. Null: asked anew in every conversion.
    virtual const void* answers_by_name() const { return nullptr; }
    // An element whose content (child elements or text) follows, up to its end_element. The root
    // is at depth 0.
    virtual void start_element(std::string_view name_space, std::string_view name, std::size_t depth,
                               std::span<const Attribute> attributes) = 0;
    // An element without content.
    virtual void empty_element(std::string_view name_space, std::string_view name, std::size_t depth) = 0;
    // The text of the element started last, before its end: UTF-8 as the file holds it, which may be
    // invalid or hold characters XML cannot (see append_document_text).
    virtual void text(std::string_view utf8) = 0;
    virtual void end_element(std::string_view name_space, std::string_view name, std::size_t depth) = 0;
    virtual void comment(std::string_view text, std::size_t depth) = 0;
    // Bytes held so far; the converter stops at Options::max_output_bytes.
    virtual std::size_t size() const = 0;
    // A point between two elements to come back to: rewind(mark) drops everything received after
    // it. Marks are given back in the reverse order they were taken.
    virtual std::size_t mark() = 0;
    virtual void rewind(std::size_t mark) = 0;
};

// Appends `utf8` as the document holds it: invalid UTF-8 sequences and characters XML 1.0 cannot
// hold become U+FFFD. Text read back from the written document is exactly this.
void append_document_text(std::string& out, std::string_view utf8);

struct ConvertError {
    std::string message;
};

// Converts the header metadata of the file behind `reader` into `output` (replacing its content).
//
// Only the header partition is read: the partition pack, fill, the primer pack and the local sets up
// to the end of the header (or, when the header byte count is zero, up to the first packet that
// cannot be header metadata). Properties are written in the order the file stores them.
//
// Failures (the output is left empty): no header partition pack within the search limit, a packet
// or an array whose length runs past its container or the file, a header byte count past the end of
// the file, two sets sharing an InstanceUID, a set strongly referenced twice, a strong-reference
// cycle, no Preface, and every limit of Options.
// Tolerated and noted as comments: properties the dictionary does not know ("Unknown property"),
// values whose size does not fit their type ("Malformed value of ..."), strong references to sets the
// file does not hold ("Missing set ...") and sets of unknown groups ("Unknown group").
std::expected<void, ConvertError> convert(Reader& reader, std::string& output, const smpte::Dictionary& dictionary,
                                          const Options& options = {});

// The same conversion handed to `sink`. On failure the sink holds what was received before it
// (the caller drops it).
std::expected<void, ConvertError> convert(Reader& reader, DocumentSink& sink, const smpte::Dictionary& dictionary,
                                          const Options& options = {});

}  // namespace mxf_regxml
