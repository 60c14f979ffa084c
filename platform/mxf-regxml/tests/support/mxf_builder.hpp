#pragma once

// Builds small MXF files byte by byte for tests: an optional run-in, a header partition pack, an
// optional fill item, a primer pack and local sets, optionally followed by other packets.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mxf_regxml::testing {

using Bytes = std::vector<std::uint8_t>;
using Key = std::array<std::uint8_t, 16>;

// Group keys of the sets the tests use.
Key preface_key();
Key content_storage_key();
Key material_package_key();
Key source_package_key();
Key sequence_key();
Key source_clip_key();
Key timeline_track_key();

// Element labels with their usual local tags.
struct Property {
    std::uint16_t tag;
    Key element;
};
Property instance_uid();         // 3c0a, UUID
Property content_storage();      // 3b03, strong reference
Property packages();             // 1901, batch of strong references
Property package_id();           // 4401, UMID
Property package_name();         // 4402, UTF-16 string
Property package_tracks();       // 4403, array of strong references
Property component_objects();    // 1001, array of strong references
Property component_length();     // 0202, Int64
Property edit_rate();            // 4b01, Rational
Property track_segment();        // 4803, strong reference
Property source_package_id();    // 1101, UMID
Property data_definition();      // 0201, weak reference
Property essence_containers();   // 3b0a, batch of labels

Bytes uuid(std::uint32_t n);             // a distinct 16-byte identifier per n
Bytes umid(std::uint32_t n);             // a distinct 32-byte package identifier per n
Bytes utf16(std::u16string_view text);  // UTF-16BE, no terminator
Bytes batch(const std::vector<Bytes>& items, std::optional<std::uint32_t> count = std::nullopt,
            std::optional<std::uint32_t> item_size = std::nullopt);
Bytes be(std::uint64_t value, int bytes);
// A BER length in long form with `bytes` length bytes (short form when bytes is 0).
Bytes ber(std::uint64_t length, int bytes = 3);

struct Set {
    Key key;
    std::vector<std::pair<Property, Bytes>> items;
};

struct MxfBuilder {
    std::size_t run_in = 0;
    std::size_t fill_after_partition = 0;            // bytes of a fill item between partition and primer
    std::optional<std::uint64_t> header_byte_count;  // counted from the primer pack when not set
    std::vector<Set> sets;
    Bytes trailing;                                   // packets after the header metadata

    Bytes build() const;
};

// Preface -> ContentStorage -> MaterialPackage named "CAM_A_0001", ready to extend.
MxfBuilder minimal_file();

// Extends minimal_file() with `references` SourceClips under the material package (tracks of up to
// 4,000 clips), each naming the distinct source package reference_umid(i), and with source package
// sets for the first `named_sources` of them, each named "SRC_{i}".
void add_package_references(MxfBuilder& b, std::uint32_t references, std::uint32_t named_sources);
Bytes reference_umid(std::uint32_t i);

Bytes klv(const Key& key, const Bytes& value);

}  // namespace mxf_regxml::testing
