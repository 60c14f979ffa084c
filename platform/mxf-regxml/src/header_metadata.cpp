#include "header_metadata.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "byte_source.hpp"
#include "klv_keys.hpp"

namespace mxf_regxml::detail {
namespace {

std::unexpected<ConvertError> fail(std::string message) { return std::unexpected(ConvertError{std::move(message)}); }

std::string at(std::uint64_t offset) { return " at byte " + std::to_string(offset); }

struct Klv {
    std::uint8_t key[16];
    std::uint64_t length = 0;
    std::uint64_t value_offset = 0;
    std::uint64_t end() const { return value_offset + length; }
};

// Reads the key and the BER length at `offset` and checks that the value lies inside the file.
std::expected<Klv, ConvertError> read_kl(ByteSource& source, std::uint64_t offset) {
    Klv klv;
    // The key, the BER length's first byte and at most eight more, seen in the window in one go.
    const std::uint64_t left = source.size() - std::min(offset, source.size());
    if (left < 17) return fail("truncated KLV packet" + at(offset));
    auto head = source.view(offset, static_cast<std::size_t>(std::min<std::uint64_t>(left, 25)));
    if (!head) return fail("truncated KLV packet" + at(offset));
    std::memcpy(klv.key, head->data(), 16);
    const std::uint8_t first = (*head)[16];
    std::uint64_t pos = offset + 17;
    if (first < 0x80) {
        klv.length = first;
    } else {
        const unsigned count = first & 0x7f;
        if (count == 0) return fail("indefinite BER length" + at(offset));
        if (count > 8) return fail("BER length of " + std::to_string(count) + " bytes" + at(offset));
        if (head->size() < 17 + count) return fail("truncated BER length" + at(offset));
        for (unsigned i = 0; i < count; ++i) klv.length = (klv.length << 8) | (*head)[17 + i];
        pos += count;
    }
    klv.value_offset = pos;
    if (klv.length > source.size() - std::min(pos, source.size())) {
        return fail("KLV length " + std::to_string(klv.length) + at(offset) + " runs past the end of the file (" +
                    std::to_string(source.size()) + " bytes)");
    }
    return klv;
}

std::expected<void, ConvertError> check_value_cap(const Klv& klv, std::uint64_t offset, const Options& options) {
    if (klv.length > options.max_value_length) {
        return fail("KLV value of " + std::to_string(klv.length) + " bytes" + at(offset) + " exceeds the limit of " +
                    std::to_string(options.max_value_length) + " bytes");
    }
    return {};
}

std::expected<std::uint64_t, ConvertError> find_header_partition(ByteSource& source, const Options& options) {
    const std::uint64_t size = source.size();
    if (size < 16) return fail("not an MXF file: only " + std::to_string(size) + " bytes");
    const std::uint64_t last = std::min(options.partition_search_limit, size - 16);
    const std::size_t span = static_cast<std::size_t>(last + 16);
    std::vector<std::uint8_t> copy;
    const std::uint8_t* head = nullptr;
    if (span <= source.window_size()) {
        auto view = source.view(0, span);
        if (!view) return std::unexpected(view.error());
        head = view->data();
    } else {
        copy.resize(span);
        if (auto r = source.read(0, span, copy.data()); !r) return std::unexpected(r.error());
        head = copy.data();
    }
    for (std::uint64_t pos = 0; pos <= last; ++pos) {
        if (head[pos] == 0x06 && is_header_partition_pack(head + pos)) return pos;
    }
    return fail("not an MXF file: no header partition pack in the first " + std::to_string(last + 1) + " bytes");
}

std::expected<void, ConvertError> read_primer(std::span<const std::uint8_t> value, std::uint64_t offset,
                                              HeaderMetadata& header) {
    if (value.size() < 8) return fail("primer pack too short" + at(offset));
    const std::uint32_t count = be32(value.data());
    const std::uint32_t item_size = be32(value.data() + 4);
    if (item_size != 18) return fail("primer pack entries of " + std::to_string(item_size) + " bytes" + at(offset));
    if (std::uint64_t{count} * 18 > value.size() - 8) {
        return fail("primer pack count " + std::to_string(count) + " larger than its value" + at(offset));
    }
    // Sorted by tag, entries of one tag kept in the order listed: the tags and their positions are
    // sorted as plain numbers, then the entries are taken in that order.
    std::vector<std::uint64_t> order(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        order[i] = (std::uint64_t{be16(value.data() + 8 + std::size_t{i} * 18)} << 32) | i;
    }
    std::sort(order.begin(), order.end());
    header.primer.reserve(count);
    for (const std::uint64_t tag_and_position : order) {
        const std::uint8_t* p = value.data() + 8 + std::size_t{tag_and_position & 0xffff'ffff} * 18;
        smpte::UL ul;
        std::memcpy(ul.bytes.data(), p + 2, 16);
        header.primer.emplace_back(be16(p), ul);
    }
    return {};
}

std::string uuid_text(const Uuid& id) { return smpte::uuid_urn(id); }

// Checks the items of a set and notes its InstanceUID.
std::expected<void, ConvertError> index_set(HeaderMetadata& header, std::size_t index) {
    const LocalSet& set = header.sets[index];
    auto value = header.value(set);
    std::size_t pos = 0;
    while (pos < value.size()) {
        if (value.size() - pos < 4) return fail("local set" + at(set.file_offset) + " ends inside an item header");
        const std::uint16_t tag = be16(value.data() + pos);
        const std::uint16_t length = be16(value.data() + pos + 2);
        if (length > value.size() - pos - 4) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "%04x", tag);
            return fail("local set" + at(set.file_offset) + ": item " + buffer + " runs past the end of the set");
        }
        if (tag == 0x3c0a && length == 16) {
            Uuid id;
            std::memcpy(id.data(), value.data() + pos + 4, 16);
            if (!header.by_instance.insert(id, index)) return fail("two sets share the InstanceUID " + uuid_text(id) + at(set.file_offset));
        }
        pos += 4 + std::size_t{length};
    }
    return {};
}

}  // namespace

void InstanceIndex::reserve(std::size_t sets) {
    std::size_t capacity = 64;
    while (capacity < sets * 2) capacity *= 2;
    if (capacity > entries_.size()) grow(capacity);
}

bool InstanceIndex::insert(const Uuid& id, std::size_t index) {
    if ((count_ + 1) * 2 > entries_.size()) grow(entries_.empty() ? 64 : entries_.size() * 2);
    const std::size_t mask = entries_.size() - 1;
    for (std::size_t i = UuidHash{}(id) & mask;; i = (i + 1) & mask) {
        Entry& entry = entries_[i];
        if (entry.index_plus_one == 0) {
            entry = Entry{id, index + 1};
            ++count_;
            return true;
        }
        if (entry.id == id) return false;
    }
}

std::optional<std::size_t> InstanceIndex::find(const Uuid& id) const noexcept {
    if (entries_.empty()) return std::nullopt;
    const std::size_t mask = entries_.size() - 1;
    for (std::size_t i = UuidHash{}(id) & mask;; i = (i + 1) & mask) {
        const Entry& entry = entries_[i];
        if (entry.index_plus_one == 0) return std::nullopt;
        if (entry.id == id) return entry.index_plus_one - 1;
    }
}

void InstanceIndex::grow(std::size_t capacity) {
    std::vector<Entry> old = std::move(entries_);
    entries_.assign(capacity, Entry{});
    count_ = 0;
    for (const Entry& entry : old) {
        if (entry.index_plus_one != 0) insert(entry.id, entry.index_plus_one - 1);
    }
}

const smpte::UL* HeaderMetadata::primer_ul(std::uint16_t tag) const noexcept {
    auto it = std::lower_bound(primer.begin(), primer.end(), tag,
                               [](const auto& entry, std::uint16_t t) { return entry.first < t; });
    if (it == primer.end() || it->first != tag) return nullptr;
    return &it->second;
}

std::expected<HeaderMetadata, ConvertError> read_header_metadata(Reader& reader, const Options& options) {
    ByteSource source(reader);
    auto partition_offset = find_header_partition(source, options);
    if (!partition_offset) return std::unexpected(partition_offset.error());

    auto partition = read_kl(source, *partition_offset);
    if (!partition) return std::unexpected(partition.error());
    if (partition->length < 88) return fail("header partition pack too short" + at(*partition_offset));
    std::uint8_t pack[40];
    if (auto r = source.read(partition->value_offset, sizeof pack, pack); !r) return std::unexpected(r.error());
    const std::uint64_t header_byte_count = be64(pack + 32);
    if (header_byte_count > options.max_header_bytes) {
        return fail("header metadata of " + std::to_string(header_byte_count) + " bytes exceeds the limit of " +
                    std::to_string(options.max_header_bytes) + " bytes");
    }

    // Fill may stand between the partition pack and the primer pack.
    std::uint64_t pos = partition->end();
    std::uint64_t primer_offset = 0;
    HeaderMetadata header;
    for (;;) {
        if (pos - partition->end() > options.max_header_bytes) return fail("no primer pack after the header partition pack");
        auto klv = read_kl(source, pos);
        if (!klv) return std::unexpected(klv.error());
        if (is_fill(klv->key)) {
            pos = klv->end();
            continue;
        }
        if (!is_primer_pack(klv->key)) return fail("no primer pack after the header partition pack" + at(pos));
        if (auto r = check_value_cap(*klv, pos, options); !r) return std::unexpected(r.error());
        std::vector<std::uint8_t> value(static_cast<std::size_t>(klv->length));
        if (auto r = source.read(klv->value_offset, value.size(), value.data()); !r) return std::unexpected(r.error());
        if (auto r = read_primer(value, pos, header); !r) return std::unexpected(r.error());
        primer_offset = pos;
        pos = klv->end();
        break;
    }

    // The header byte count is counted from the primer pack by some writers and from the end of the
    // partition pack by others; the walk therefore also stops at the first key that cannot be header
    // metadata.
    const bool bounded = header_byte_count > 0;
    std::uint64_t header_end = std::min(source.size(), primer_offset + options.max_header_bytes);
    bool counted_from_partition = false;
    if (bounded) {
        header_end = primer_offset + header_byte_count;
        // Counted from the end of the partition pack, the header may end before primer + count.
        if (header_end > source.size()) {
            header_end = partition->end() + header_byte_count;
            counted_from_partition = true;
        }
        // That reading is only believed when the header really ends there: at the end of the file
        // or before a packet that cannot be header metadata. A file cut inside its header must not
        // read as a shorter, complete one.
        if (counted_from_partition && header_end < source.size()) {
            auto next = read_kl(source, header_end);
            const bool ends_here = next && (is_partition_pack(next->key) || is_index_table_segment(next->key) ||
                                            is_random_index_pack(next->key) || is_essence_element(next->key));
            if (!ends_here) header_end = source.size() + 1;
        }
        if (header_end > source.size()) {
            return fail("header metadata of " + std::to_string(header_byte_count) + " bytes from byte " +
                        std::to_string(primer_offset) + " runs past the end of the file (" +
                        std::to_string(source.size()) + " bytes)");
        }
    }
    std::uint64_t bytes_read = 0;
    bool have_preface = false;
    // Room for the sets of a typical header up front; a header that claims more grows as it is read.
    header.bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(header_end - std::min(pos, header_end), 1 << 20)));
    // A counted header's sets average a few hundred bytes: the index is sized for them up front
    // rather than grown and filled again as they come.
    if (bounded) {
        header.by_instance.reserve(static_cast<std::size_t>(
            std::min<std::uint64_t>((header_end - std::min(pos, header_end)) / 256, 1 << 14)));
    }
    while (pos < header_end && header_end - pos >= 17) {
        auto klv = read_kl(source, pos);
        if (!klv) {
            if (!bounded) break;  // an open header may simply end
            return std::unexpected(klv.error());
        }
        const std::uint8_t* key = klv->key;
        if (is_partition_pack(key) || is_index_table_segment(key) || is_random_index_pack(key) ||
            is_essence_element(key) || is_primer_pack(key)) {
            break;
        }
        if (is_fill(key)) {
            pos = klv->end();
            continue;
        }
        if (!is_local_set(key)) {
            // Dark packets (private keys, other set codings) are stepped over.
            pos = klv->end();
            continue;
        }
        if (auto r = check_value_cap(*klv, pos, options); !r) return std::unexpected(r.error());
        if (bounded && klv->end() > header_end) {
            return fail("set" + at(pos) + " runs past the end of the header metadata at byte " + std::to_string(header_end));
        }
        // Every set counts, however small: a header of empty sets would otherwise keep millions of
        // them for free.
        bytes_read += klv->end() - pos;
        if (bytes_read > options.max_header_bytes) {
            return fail("header metadata exceeds the limit of " + std::to_string(options.max_header_bytes) + " bytes");
        }
        if (header.sets.size() >= options.max_sets) {
            return fail("header metadata holds more than the limit of " + std::to_string(options.max_sets) + " sets");
        }
        LocalSet set;
        std::memcpy(set.key.bytes.data(), key, 16);
        set.file_offset = pos;
        set.value_begin = header.bytes.size();
        set.value_size = static_cast<std::size_t>(klv->length);
        header.bytes.resize(header.bytes.size() + set.value_size);
        if (auto r = source.read(klv->value_offset, set.value_size, header.bytes.data() + set.value_begin); !r) {
            return std::unexpected(r.error());
        }
        header.sets.push_back(set);
        if (auto r = index_set(header, header.sets.size() - 1); !r) return std::unexpected(r.error());
        if (!have_preface && is_preface(key)) {
            header.preface = header.sets.size() - 1;
            have_preface = true;
        }
        pos = klv->end();
    }
    if (!have_preface) return fail("no Preface set in the header metadata");
    return header;
}

}  // namespace mxf_regxml::detail
