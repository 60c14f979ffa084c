/*
 * Serialises an in-memory list of sets into the bytes of an MXF file. Small encoders for integers,
 * lengths, identifiers and batches feed klv(), which frames a packet, and build() joins the
 * packets in file order. Sets are encoded first because the primer pack, though written ahead of
 * them, is collected from the properties they use. minimal_file() supplies three linked sets, and
 * add_package_references() grows them by position, so it depends on their order.
 */
#include "support/mxf_builder.hpp"

#include <algorithm>
#include <map>
#include <string>

namespace mxf_regxml::testing {
namespace {

// The set keys differ only at indexes 13 and 14. The 0x53 at index 5 marks a local set with
// two-byte tags and two-byte lengths, which is how build() writes the items.
Key group(std::uint8_t b13, std::uint8_t b14) {
    return {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01, 0x0d, 0x01, 0x01, 0x01, 0x01, b13, b14, 0x00};
}

// Parameters b8 to b14 are named after their index in the key, and v goes to index 7. For
// instance_uid() the second half becomes 01 01 15 02 00 00 00 00.
Key element(std::uint8_t v, std::uint8_t b8, std::uint8_t b9, std::uint8_t b10, std::uint8_t b11, std::uint8_t b12,
            std::uint8_t b13, std::uint8_t b14 = 0) {
    return {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, v, b8, b9, b10, b11, b12, b13, b14, 0x00};
}

// The two arguments must be different vectors, since insert() may not take a range from the vector
// it grows.
void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

}  // namespace

Key preface_key() { return group(0x01, 0x2f); }
Key content_storage_key() { return group(0x01, 0x18); }
Key material_package_key() { return group(0x01, 0x36); }
Key source_package_key() { return group(0x01, 0x37); }
Key sequence_key() { return group(0x01, 0x0f); }
Key source_clip_key() { return group(0x01, 0x11); }
Key timeline_track_key() { return group(0x01, 0x3b); }

// Tag and label are kept together because build() needs both: the tag in front of each value, and
// the pair in the primer pack.
Property instance_uid() { return {0x3c0a, element(0x01, 0x01, 0x01, 0x15, 0x02, 0x00, 0x00)}; }
Property content_storage() { return {0x3b03, element(0x02, 0x06, 0x01, 0x01, 0x04, 0x02, 0x01)}; }
Property packages() { return {0x1901, element(0x02, 0x06, 0x01, 0x01, 0x04, 0x05, 0x01)}; }
Property package_id() { return {0x4401, element(0x01, 0x01, 0x01, 0x15, 0x10, 0x00, 0x00)}; }
Property package_name() { return {0x4402, element(0x01, 0x01, 0x03, 0x03, 0x02, 0x01, 0x00)}; }
Property package_tracks() { return {0x4403, element(0x02, 0x06, 0x01, 0x01, 0x04, 0x06, 0x05)}; }
Property component_objects() { return {0x1001, element(0x02, 0x06, 0x01, 0x01, 0x04, 0x06, 0x09)}; }
Property component_length() { return {0x0202, element(0x02, 0x07, 0x02, 0x02, 0x01, 0x01, 0x03)}; }
Property edit_rate() { return {0x4b01, element(0x02, 0x05, 0x30, 0x04, 0x05, 0x00, 0x00)}; }
Property track_segment() { return {0x4803, element(0x02, 0x06, 0x01, 0x01, 0x04, 0x02, 0x04)}; }
Property source_package_id() { return {0x1101, element(0x02, 0x06, 0x01, 0x01, 0x03, 0x01, 0x00)}; }
Property data_definition() { return {0x0201, element(0x02, 0x04, 0x07, 0x01, 0x00, 0x00, 0x00)}; }
Property essence_containers() { return {0x3b0a, element(0x05, 0x01, 0x02, 0x02, 0x10, 0x02, 0x01)}; }

// The bytes above the lowest are mixed in, so identifiers below 256 keep their old form.
Bytes uuid(std::uint32_t n) {
    Bytes id = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x47, 0x80, 0x90, 0xa0, 0xb0, 0xc0, 0xd0, 0xe0, 0xf0, 0x00};
    id[15] = static_cast<std::uint8_t>(n);
    // XOR with a fixed byte loses nothing, so different n give different identifiers: uuid(256)
    // ends in f1 00, while uuid(0) ends in f0 00.
    id[14] ^= static_cast<std::uint8_t>(n >> 8);
    id[13] ^= static_cast<std::uint8_t>(n >> 16);
    id[12] ^= static_cast<std::uint8_t>(n >> 24);
    return id;
}

Bytes umid(std::uint32_t n) {
    Bytes id = {0x06, 0x0a, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x05, 0x01, 0x01, 0x0f, 0x20, 0x13, 0x00, 0x00, 0x00};
    // The low byte of n shifts all sixteen bytes, wrapping at 256. Index 16 is left alone by the
    // XORs below and so still holds that low byte, which keeps the identifiers distinct.
    for (int i = 0; i < 16; ++i) id.push_back(static_cast<std::uint8_t>(0x11 * (i % 15) + n));
    id[31] ^= static_cast<std::uint8_t>(n >> 8);
    id[30] ^= static_cast<std::uint8_t>(n >> 16);
    id[29] ^= static_cast<std::uint8_t>(n >> 24);
    return id;
}

Bytes utf16(std::u16string_view text) {
    Bytes out;
    for (char16_t c : text) {
        out.push_back(static_cast<std::uint8_t>(c >> 8));
        out.push_back(static_cast<std::uint8_t>(c & 0xff));
    }
    return out;
}

// Only the lowest bytes are kept: be(300, 2) gives 01 2c, but be(65536, 2) gives 00 00, so the
// width must suit the value.
Bytes be(std::uint64_t value, int bytes) {
    Bytes out(bytes);
    for (int i = bytes - 1; i >= 0; --i) {
        out[i] = static_cast<std::uint8_t>(value & 0xff);
        value >>= 8;
    }
    return out;
}

// Passing count or item_size writes a batch header that disagrees with its contents. Otherwise the
// size comes from the first item alone, so items should be equally long; an empty batch states 16.
Bytes batch(const std::vector<Bytes>& items, std::optional<std::uint32_t> count, std::optional<std::uint32_t> item_size) {
    Bytes out = be(count.value_or(static_cast<std::uint32_t>(items.size())), 4);
    append(out, be(item_size.value_or(items.empty() ? 16 : static_cast<std::uint32_t>(items[0].size())), 4));
    for (const auto& item : items) append(out, item);
    return out;
}

// The short form holds lengths below 128, as a set top bit announces the long form. With the
// default three bytes, 300 becomes 83 00 01 2c, and the length must stay below 2^24.
Bytes ber(std::uint64_t length, int bytes) {
    if (bytes == 0) return {static_cast<std::uint8_t>(length)};
    Bytes out = {static_cast<std::uint8_t>(0x80 | bytes)};
    append(out, be(length, bytes));
    return out;
}

// The length takes four bytes whatever the size, so a packet is its value plus 20 bytes.
Bytes klv(const Key& key, const Bytes& value) {
    Bytes out(key.begin(), key.end());
    append(out, ber(value.size()));
    append(out, value);
    return out;
}

Bytes MxfBuilder::build() const {
    std::map<std::uint16_t, Key> tags;
    Bytes sets_bytes;
    for (const Set& set : sets) {
        Bytes value;
        for (const auto& [property, bytes] : set.items) {
            // One entry is kept per tag; if two properties share a tag, the later label wins.
            tags[property.tag] = property.element;
            append(value, be(property.tag, 2));
            // The length field has two bytes, so a value may not exceed 65,535 bytes. Longer lists
            // have to be split over several items.
            append(value, be(bytes.size(), 2));
            append(value, bytes);
        }
        append(sets_bytes, klv(set.key, value));
    }
    Bytes primer_value = be(tags.size(), 4);
    // An entry is a two-byte tag and a 16-byte label. The five tags of minimal_file() give a value
    // of 8 + 5 * 18 = 98 bytes.
    append(primer_value, be(18, 4));
    for (const auto& [tag, ul] : tags) {
        append(primer_value, be(tag, 2));
        primer_value.insert(primer_value.end(), ul.begin(), ul.end());
    }
    const Key primer_key = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01,
                            0x0d, 0x01, 0x02, 0x01, 0x01, 0x05, 0x01, 0x00};
    Bytes header = klv(primer_key, primer_value);
    append(header, sets_bytes);

    // The fields add up to 64 bytes, the label to 16 and the empty batch to 8. With 20 for key and
    // length the packet takes the 108 bytes that the scale tests subtract.
    Bytes pack;
    append(pack, be(1, 2));                                              // major version
    append(pack, be(3, 2));                                              // minor version
    append(pack, be(1, 4));                                              // KAG size
    append(pack, be(0, 8));                                              // this partition
    append(pack, be(0, 8));                                              // previous partition
    append(pack, be(0, 8));                                              // footer partition
    // The default covers primer and sets, not the fill or the trailing packets. An explicit 0 is
    // written as 0, because value_or() replaces only an absent count.
    append(pack, be(header_byte_count.value_or(header.size()), 8));     // header byte count
    append(pack, be(0, 8));                                              // index byte count
    append(pack, be(0, 4));                                              // index SID
    append(pack, be(0, 8));                                              // body offset
    append(pack, be(1, 4));                                              // body SID
    const Bytes op = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x02, 0x0d, 0x01, 0x02, 0x01, 0x10, 0x00, 0x00, 0x00};
    append(pack, op);
    append(pack, batch({}));
    const Key partition_key = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01,
                               0x0d, 0x01, 0x02, 0x01, 0x01, 0x02, 0x04, 0x00};

    Bytes file(run_in, 0x00);
    append(file, klv(partition_key, pack));
    if (fill_after_partition > 0) {
        const Key fill_key = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x02,
                              0x03, 0x01, 0x02, 0x10, 0x01, 0x00, 0x00, 0x00};
        append(file, klv(fill_key, Bytes(fill_after_partition, 0x00)));
    }
    append(file, header);
    append(file, trailing);
    return file;
}

// Positions matter: add_package_references() and the tests reach the content storage as sets[1]
// and the material package as sets[2], so add new sets at the end.
MxfBuilder minimal_file() {
    MxfBuilder b;
    b.sets.push_back({preface_key(), {{instance_uid(), uuid(1)}, {content_storage(), uuid(2)}}});
    b.sets.push_back({content_storage_key(), {{instance_uid(), uuid(2)}, {packages(), batch({uuid(3)})}}});
    b.sets.push_back({material_package_key(),
                      {{instance_uid(), uuid(3)}, {package_id(), umid(1)}, {package_name(), utf16(u"CAM_A_0001")}}});
    return b;
}

// The offset keeps these apart from umid(1), the material package's own identifier.
Bytes reference_umid(std::uint32_t i) { return umid(0x100000 + i); }

void add_package_references(MxfBuilder& b, std::uint32_t references, std::uint32_t named_sources) {
    // A local set item holds at most 65,535 bytes: 4,000 references of 16 bytes fit in one.
    constexpr std::uint32_t per_item = 4'000;
    // Each range has room for 0x1000000 identifiers before it runs into the next, and all lie
    // above the small numbers used by minimal_file().
    constexpr std::uint32_t tracks_from = 0x1000000, sequences_from = 0x2000000, clips_from = 0x3000000,
                            sources_from = 0x4000000;
    // Rounds up: 70,000 references need 18 tracks, 17 full ones and a last one with 2,000 clips.
    const std::uint32_t track_count = (references + per_item - 1) / per_item;
    std::vector<Bytes> tracks;
    for (std::uint32_t t = 0; t < track_count; ++t) tracks.push_back(uuid(tracks_from + t));
    b.sets[2].items.push_back({package_tracks(), batch(tracks)});
    for (std::uint32_t t = 0; t < track_count; ++t) {
        b.sets.push_back({timeline_track_key(), {{instance_uid(), uuid(tracks_from + t)},
                                                 {track_segment(), uuid(sequences_from + t)}}});
        std::vector<Bytes> clips;
        for (std::uint32_t i = t * per_item; i < std::min(references, (t + 1) * per_item); ++i) {
            clips.push_back(uuid(clips_from + i));
        }
        b.sets.push_back({sequence_key(), {{instance_uid(), uuid(sequences_from + t)}, {component_objects(), batch(clips)}}});
    }
    for (std::uint32_t i = 0; i < references; ++i) {
        b.sets.push_back({source_clip_key(), {{instance_uid(), uuid(clips_from + i)}, {source_package_id(), reference_umid(i)}}});
    }
    std::vector<Bytes> packages_item;
    for (std::uint32_t i = 0; i < named_sources; ++i) {
        const std::string name = "SRC_" + std::to_string(i);
        b.sets.push_back({source_package_key(), {{instance_uid(), uuid(sources_from + i)},
                                                 {package_id(), reference_umid(i)},
                                                 {package_name(), utf16(std::u16string(name.begin(), name.end()))}}});
        packages_item.push_back(uuid(sources_from + i));
        // The content storage takes the packages in items of its Packages property.
        if (packages_item.size() == per_item || i + 1 == named_sources) {
            // This adds further items with the same tag beside the one naming the material
            // package. With 9,000 sources they hold 4,000, 4,000 and 1,000 references; with none,
            // no item is added.
            b.sets[1].items.push_back({packages(), batch(packages_item)});
            packages_item.clear();
        }
    }
}

}  // namespace mxf_regxml::testing
