#include "support/mxf_builder.hpp"

#include <map>

namespace mxf_regxml::testing {
namespace {

Key group(std::uint8_t b13, std::uint8_t b14) {
    return {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01, 0x0d, 0x01, 0x01, 0x01, 0x01, b13, b14, 0x00};
}

Key element(std::uint8_t v, std::uint8_t b8, std::uint8_t b9, std::uint8_t b10, std::uint8_t b11, std::uint8_t b12,
            std::uint8_t b13, std::uint8_t b14 = 0) {
    return {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, v, b8, b9, b10, b11, b12, b13, b14, 0x00};
}

void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

}  // namespace

Key preface_key() { return group(0x01, 0x2f); }
Key content_storage_key() { return group(0x01, 0x18); }
Key material_package_key() { return group(0x01, 0x36); }
Key source_package_key() { return group(0x01, 0x37); }
Key sequence_key() { return group(0x01, 0x0f); }

Property instance_uid() { return {0x3c0a, element(0x01, 0x01, 0x01, 0x15, 0x02, 0x00, 0x00)}; }
Property content_storage() { return {0x3b03, element(0x02, 0x06, 0x01, 0x01, 0x04, 0x02, 0x01)}; }
Property packages() { return {0x1901, element(0x02, 0x06, 0x01, 0x01, 0x04, 0x05, 0x01)}; }
Property package_id() { return {0x4401, element(0x01, 0x01, 0x01, 0x15, 0x10, 0x00, 0x00)}; }
Property package_name() { return {0x4402, element(0x01, 0x01, 0x03, 0x03, 0x02, 0x01, 0x00)}; }
Property package_tracks() { return {0x4403, element(0x02, 0x06, 0x01, 0x01, 0x04, 0x06, 0x05)}; }
Property component_objects() { return {0x1001, element(0x02, 0x06, 0x01, 0x01, 0x04, 0x06, 0x09)}; }
Property component_length() { return {0x0202, element(0x02, 0x07, 0x02, 0x02, 0x01, 0x01, 0x03)}; }
Property edit_rate() { return {0x4b01, element(0x02, 0x05, 0x30, 0x04, 0x05, 0x00, 0x00)}; }

Bytes uuid(std::uint8_t n) {
    Bytes id = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x47, 0x80, 0x90, 0xa0, 0xb0, 0xc0, 0xd0, 0xe0, 0xf0, 0x00};
    id[15] = n;
    return id;
}

Bytes umid(std::uint8_t n) {
    Bytes id = {0x06, 0x0a, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x05, 0x01, 0x01, 0x0f, 0x20, 0x13, 0x00, 0x00, 0x00};
    for (int i = 0; i < 16; ++i) id.push_back(static_cast<std::uint8_t>(0x11 * (i % 15) + n));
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

Bytes be(std::uint64_t value, int bytes) {
    Bytes out(bytes);
    for (int i = bytes - 1; i >= 0; --i) {
        out[i] = static_cast<std::uint8_t>(value & 0xff);
        value >>= 8;
    }
    return out;
}

Bytes batch(const std::vector<Bytes>& items, std::optional<std::uint32_t> count, std::optional<std::uint32_t> item_size) {
    Bytes out = be(count.value_or(static_cast<std::uint32_t>(items.size())), 4);
    append(out, be(item_size.value_or(items.empty() ? 16 : static_cast<std::uint32_t>(items[0].size())), 4));
    for (const auto& item : items) append(out, item);
    return out;
}

Bytes ber(std::uint64_t length, int bytes) {
    if (bytes == 0) return {static_cast<std::uint8_t>(length)};
    Bytes out = {static_cast<std::uint8_t>(0x80 | bytes)};
    append(out, be(length, bytes));
    return out;
}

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
            tags[property.tag] = property.element;
            append(value, be(property.tag, 2));
            append(value, be(bytes.size(), 2));
            append(value, bytes);
        }
        append(sets_bytes, klv(set.key, value));
    }
    Bytes primer_value = be(tags.size(), 4);
    append(primer_value, be(18, 4));
    for (const auto& [tag, ul] : tags) {
        append(primer_value, be(tag, 2));
        primer_value.insert(primer_value.end(), ul.begin(), ul.end());
    }
    const Key primer_key = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01,
                            0x0d, 0x01, 0x02, 0x01, 0x01, 0x05, 0x01, 0x00};
    Bytes header = klv(primer_key, primer_value);
    append(header, sets_bytes);

    Bytes pack;
    append(pack, be(1, 2));                                              // major version
    append(pack, be(3, 2));                                              // minor version
    append(pack, be(1, 4));                                              // KAG size
    append(pack, be(0, 8));                                              // this partition
    append(pack, be(0, 8));                                              // previous partition
    append(pack, be(0, 8));                                              // footer partition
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

MxfBuilder minimal_file() {
    MxfBuilder b;
    b.sets.push_back({preface_key(), {{instance_uid(), uuid(1)}, {content_storage(), uuid(2)}}});
    b.sets.push_back({content_storage_key(), {{instance_uid(), uuid(2)}, {packages(), batch({uuid(3)})}}});
    b.sets.push_back({material_package_key(),
                      {{instance_uid(), uuid(3)}, {package_id(), umid(1)}, {package_name(), utf16(u"CAM_A_0001")}}});
    return b;
}

}  // namespace mxf_regxml::testing
