#pragma once

// Writes the header metadata of an MXF file as a RegXML document (SMPTE ST 2001-1): every set and
// every property an element named by the dictionary's symbol in the register's namespace, strongly
// referenced sets written inside the property that references them, starting from the Preface.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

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
};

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

}  // namespace mxf_regxml
