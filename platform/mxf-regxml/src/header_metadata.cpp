#include "header_metadata.hpp"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "byte_source.hpp"
#include "klv_keys.hpp"

namespace mxf_regxml::detail {
namespace {

// The failures are made out of line: the walk over the sets inlines everything it calls but these.
[[gnu::noinline]] std::unexpected<ConvertError> fail(std::string message) { return std::unexpected(ConvertError{std::move(message)}); }

[[gnu::noinline]] std::string at(std::uint64_t offset) { return " at byte " + std::to_string(offset); }

struct Klv {
    std::uint8_t key[16];
    std::uint64_t length = 0;
    std::uint64_t value_offset = 0;
    std::uint64_t end() const { return value_offset + length; }
};

// The key and the BER length of the packet at `offset`, from `head`: the bytes there, 25 of them
// (the key, the length's first byte and at most eight more) or as many as the file still holds,
// at least 17. Checks that the value lies inside the file.
[[gnu::noinline]] std::expected<Klv, ConvertError> parse_kl(std::span<const std::uint8_t> head, std::uint64_t offset,
                                          std::uint64_t file_size) {
    Klv klv;
    std::memcpy(klv.key, head.data(), 16);
    const std::uint8_t first = head[16];
    std::uint64_t pos = offset + 17;
    if (first < 0x80) {
        klv.length = first;
    } else {
        const unsigned count = first & 0x7f;
        if (count == 0) return fail("indefinite BER length" + at(offset));
        if (count > 8) return fail("BER length of " + std::to_string(count) + " bytes" + at(offset));
        if (head.size() < 17 + count) return fail("truncated BER length" + at(offset));
        if (head.size() >= 25) {
            // All eight bytes that may follow are there: the length is the top `count` of them.
            klv.length = be64(head.data() + 17) >> (8 * (8 - count));
        } else {
            for (unsigned i = 0; i < count; ++i) klv.length = (klv.length << 8) | head[17 + i];
        }
        pos += count;
    }
    klv.value_offset = pos;
    if (klv.length > file_size - std::min(pos, file_size)) {
        return fail("KLV length " + std::to_string(klv.length) + at(offset) + " runs past the end of the file (" +
                    std::to_string(file_size) + " bytes)");
    }
    return klv;
}

// How many bytes parse_kl looks at for the packet at `offset`: 0 when fewer than 17 are left.
std::size_t kl_head_size(std::uint64_t offset, std::uint64_t file_size) {
    const std::uint64_t left = file_size - std::min(offset, file_size);
    return left < 17 ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(left, 25));
}

// Reads the key and the BER length at `offset` and checks that the value lies inside the file.
std::expected<Klv, ConvertError> read_kl(ByteSource& source, std::uint64_t offset) {
    const std::size_t head_size = kl_head_size(offset, source.size());
    if (head_size == 0) return fail("truncated KLV packet" + at(offset));
    auto head = source.view(offset, head_size);
    if (!head) return fail("truncated KLV packet" + at(offset));
    return parse_kl(*head, offset, source.size());
}

[[gnu::cold, gnu::noinline]] std::unexpected<ConvertError> value_cap_failure(std::uint64_t length, std::uint64_t offset,
                                                             const Options& options) {
    return fail("KLV value of " + std::to_string(length) + " bytes" + at(offset) + " exceeds the limit of " +
                std::to_string(options.max_value_length) + " bytes");
}

// Asked of every set: the message is made only when the limit is passed.
inline std::expected<void, ConvertError> check_value_cap(const Klv& klv, std::uint64_t offset, const Options& options) {
    if (klv.length <= options.max_value_length) [[likely]] return {};
    return value_cap_failure(klv.length, offset, options);
}

// The pack is looked for in pieces that grow with the window's fills: nearly every file starts with
// it, and then only the window's first fill is read.
std::expected<std::uint64_t, ConvertError> find_header_partition(ByteSource& source, const Options& options) {
    const std::uint64_t size = source.size();
    if (size < 16) return fail("not an MXF file: only " + std::to_string(size) + " bytes");
    const std::uint64_t last = std::min(options.partition_search_limit, size - 16);
    std::uint64_t from = 0;
    std::uint64_t piece = ByteSource::first_fill;
    for (;;) {
        // The positions from..until, each with the 16 bytes of a key after it.
        const std::uint64_t until = std::min(last, from + std::min<std::uint64_t>(piece, source.window_size()) - 16);
        auto view = source.view(from, static_cast<std::size_t>(until - from + 16));
        if (!view) return std::unexpected(view.error());
        const std::uint8_t* head = view->data();
        for (std::uint64_t pos = from; pos <= until; ++pos) {
            if (head[pos - from] == 0x06 && is_header_partition_pack(head + (pos - from))) return pos;
        }
        if (until == last) break;
        from = until + 1;
        piece *= 2;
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
    const std::span<const std::uint8_t> listed = value.subspan(8, std::size_t{count} * 18);
    // The last primer pack read on this thread, as listed and sorted: files written by one program
    // share their primer pack, and sorting it costs more than the rest of reading it. Only a primer
    // of usual size is kept.
    struct Memo {
        std::vector<std::uint8_t> listed;
        std::vector<std::pair<std::uint16_t, smpte::UL>> sorted;
    };
    static constexpr std::size_t memo_limit = 64 * 1024;
    thread_local Memo memo;
    if (listed.size() == memo.listed.size() && std::equal(listed.begin(), listed.end(), memo.listed.begin())) {
        header.primer = memo.sorted;
        return {};
    }
    // Sorted by tag, entries of one tag kept in the order listed: the tags and their positions are
    // sorted as plain numbers, then the entries are taken in that order.
    std::vector<std::uint64_t> order(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        order[i] = (std::uint64_t{be16(listed.data() + std::size_t{i} * 18)} << 32) | i;
    }
    // Writers mostly list the tags in order already: then there is nothing to sort.
    if (!std::is_sorted(order.begin(), order.end())) std::sort(order.begin(), order.end());
    header.primer.reserve(count);
    for (const std::uint64_t tag_and_position : order) {
        const std::uint8_t* p = listed.data() + std::size_t{tag_and_position & 0xffff'ffff} * 18;
        smpte::UL ul;
        std::memcpy(ul.bytes.data(), p + 2, 16);
        header.primer.emplace_back(be16(p), ul);
    }
    if (listed.size() <= memo_limit) {
        memo.listed.assign(listed.begin(), listed.end());
        memo.sorted = header.primer;
    }
    return {};
}

std::string uuid_text(const Uuid& id) { return smpte::uuid_urn(id); }

[[gnu::cold, gnu::noinline]] std::unexpected<ConvertError> item_past_end(const LocalSet& set, std::uint32_t item_head) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04x", static_cast<unsigned>(item_head >> 16));
    return fail("local set" + at(set.file_offset) + ": item " + buffer + " runs past the end of the set");
}

[[gnu::cold, gnu::noinline]] std::unexpected<ConvertError> item_header_cut(const LocalSet& set) {
    return fail("local set" + at(set.file_offset) + " ends inside an item header");
}

// Checks the items of `set`, the one at `index`, and notes its InstanceUID. Every item of every set
// passes here, so the item header is read as one word.
[[gnu::always_inline]] inline std::expected<void, ConvertError> index_set(HeaderMetadata& header, const LocalSet& set,
                                                                          std::size_t index) {
    const std::uint8_t* item = header.bytes.data() + set.value_begin;
    std::size_t left = set.value_size;
    while (left >= 4) {
        const std::uint32_t head = be32(item);
        const std::size_t step = std::size_t{head & 0xffff} + 4;
        if (__builtin_sub_overflow(left, step, &left)) [[unlikely]] return item_past_end(set, head);
        if (head == 0x3c0a'0010) header.by_instance.add(item + 4, index);  // an InstanceUID of 16 bytes
        item += step;
    }
    if (left != 0) [[unlikely]] return item_header_cut(set);
    return {};
}

// The packets of a counted header, read into one buffer that holds the file's bytes from the
// header's first set on, its sets' values left in place. The bytes are read in large pieces as
// the walk reaches them, so that the fill an editing system leaves after its last set (more than
// half of its header) is stepped over unread.
class HeaderInMemory {
public:
    // `end` is where the walk may look last: 8 bytes past the header's end (the last packet's
    // length may reach into them), or the end of the file.
    HeaderInMemory(HeaderMetadata& header, ByteSource& source, std::uint64_t start, std::uint64_t end)
        : header_(header), source_(source), start_(start), end_(end) {
        header_.bytes.reserve(static_cast<std::size_t>(end - start));
    }

    // The caller reads only packets whose first 17 bytes lie before the header's end: every byte
    // parse_kl looks at lies before end_.
    std::expected<Klv, ConvertError> kl(std::uint64_t offset) {
        const std::size_t head_size = kl_head_size(offset, source_.size());
        if (head_size == 0) return fail("truncated KLV packet" + at(offset));
        if (auto r = load(offset + head_size); !r) return std::unexpected(r.error());
        return parse_kl(std::span(header_.bytes.data() + (offset - start_), head_size), offset, source_.size());
    }

    // kl() for the usual packet, whose 25 bytes are in memory already and whose length of at most
    // eight bytes lies inside the file: false for any other, which kl() reads and checks.
    bool quick_kl(std::uint64_t offset, Klv& klv) const {
        if (offset + 25 > start_ + header_.bytes.size()) return false;
        const std::uint8_t* head = header_.bytes.data() + (offset - start_);
        std::memcpy(klv.key, head, 16);
        const std::uint8_t first = head[16];
        std::uint64_t value_offset = offset + 17;
        if (first < 0x80) {
            klv.length = first;
        } else {
            const unsigned count = first & 0x7f;
            if (count - 1 > 7) return false;
            klv.length = be64(head + 17) >> (8 * (8 - count));
            value_offset += count;
        }
        // The loaded bytes lie inside the file: value_offset is not past its end.
        if (klv.length > source_.size() - value_offset) return false;
        klv.value_offset = value_offset;
        return true;
    }

    // The set's value lies inside the header.
    std::expected<void, ConvertError> place_value(const Klv& klv, LocalSet& set) {
        if (auto r = load(klv.end()); !r) return r;
        set.value_begin = static_cast<std::size_t>(klv.value_offset - start_);
        set.value_size = static_cast<std::size_t>(klv.length);
        return {};
    }

private:
    static constexpr std::uint64_t piece = 128 * 1024;

    // Makes the bytes up to `until` present.
    std::expected<void, ConvertError> load(std::uint64_t until) {
        const std::uint64_t loaded = start_ + header_.bytes.size();
        if (until <= loaded) return {};
        const std::uint64_t next = std::min(end_, std::max(until, loaded + piece));
        const std::size_t old_size = header_.bytes.size();
        header_.bytes.resize(static_cast<std::size_t>(next - start_));
        return source_.read(loaded, static_cast<std::size_t>(next - loaded), header_.bytes.data() + old_size);
    }

    HeaderMetadata& header_;
    ByteSource& source_;
    std::uint64_t start_;
    std::uint64_t end_;
};

// The packets of an open header, whose end is known only when a packet that cannot be header
// metadata comes: read through the source's window, each set's value copied out.
class HeaderThroughWindow {
public:
    HeaderThroughWindow(HeaderMetadata& header, ByteSource& source) : header_(header), source_(source) {}

    std::expected<Klv, ConvertError> kl(std::uint64_t offset) { return read_kl(source_, offset); }
    bool quick_kl(std::uint64_t, Klv&) const { return false; }

    std::expected<void, ConvertError> place_value(const Klv& klv, LocalSet& set) {
        set.value_begin = header_.bytes.size();
        set.value_size = static_cast<std::size_t>(klv.length);
        header_.bytes.resize(header_.bytes.size() + set.value_size);
        return source_.read(klv.value_offset, set.value_size, header_.bytes.data() + set.value_begin);
    }

private:
    HeaderMetadata& header_;
    ByteSource& source_;
};

[[gnu::cold, gnu::noinline]] std::unexpected<ConvertError> set_past_header_end(std::uint64_t pos, std::uint64_t header_end) {
    return fail("set" + at(pos) + " runs past the end of the header metadata at byte " + std::to_string(header_end));
}

[[gnu::cold, gnu::noinline]] std::unexpected<ConvertError> header_bytes_cap_failure(const Options& options) {
    return fail("header metadata exceeds the limit of " + std::to_string(options.max_header_bytes) + " bytes");
}

[[gnu::cold, gnu::noinline]] std::unexpected<ConvertError> sets_cap_failure(const Options& options) {
    return fail("header metadata holds more than the limit of " + std::to_string(options.max_sets) + " sets");
}

// Reads the local sets from `pos` up to `header_end`, or (an open header) up to the first packet that
// cannot be header metadata.
template <class Packets>
[[gnu::flatten]] std::expected<void, ConvertError> walk_sets(Packets& packets, std::uint64_t pos, std::uint64_t header_end,
                                            bool bounded, const Options& options, HeaderMetadata& header) {
    std::uint64_t bytes_read = 0;
    bool have_preface = false;
    std::size_t index = header.sets.size();  // of the next set
    // The limits asked of every set, kept where the stores into the sets cannot be taken to change them.
    const std::uint64_t max_value_length = options.max_value_length;
    const std::uint64_t max_header_bytes = options.max_header_bytes;
    const std::size_t max_sets = options.max_sets;
    while (pos < header_end && header_end - pos >= 17) {
        Klv klv;
        if (!packets.quick_kl(pos, klv)) [[unlikely]] {
            auto checked = packets.kl(pos);
            if (!checked) {
                if (!bounded) break;  // an open header may simply end
                return std::unexpected(checked.error());
            }
            klv = *checked;
        }
        const std::uint8_t* key = klv.key;
        // Nearly every packet is a set of header metadata (byte 10 of 0x01): none of the keys that
        // end the header has that byte, so they are asked only of the others.
        const bool header_set = is_header_metadata_set(key);
        if (!header_set) [[unlikely]] {
            if (is_partition_pack(key) || is_index_table_segment(key) || is_random_index_pack(key) ||
                is_essence_element(key) || is_primer_pack(key)) {
                break;
            }
            if (!is_local_set(key)) {
                // Fill and dark packets (private keys, other set codings) are stepped over.
                pos = klv.end();
                continue;
            }
        }
        if (klv.length > max_value_length) [[unlikely]] return value_cap_failure(klv.length, pos, options);
        if (bounded && klv.end() > header_end) [[unlikely]] {
            return set_past_header_end(pos, header_end);
        }
        // Every set counts, however small: a header of empty sets would otherwise keep millions of
        // them for free.
        bytes_read += klv.end() - pos;
        if (bytes_read > max_header_bytes) [[unlikely]] {
            return header_bytes_cap_failure(options);
        }
        if (index >= max_sets) [[unlikely]] {
            return sets_cap_failure(options);
        }
        LocalSet& set = header.sets.emplace_back();
        std::memcpy(set.key.bytes.data(), key, 16);
        set.file_offset = pos;
        if (auto r = packets.place_value(klv, set); !r) return std::unexpected(r.error());
        if (auto r = index_set(header, set, index); !r) return std::unexpected(r.error());
        if (!have_preface && is_preface(set.key.bytes.data())) {
            header.preface = index;
            have_preface = true;
        }
        ++index;
        pos = klv.end();
    }
    if (!have_preface) return fail("no Preface set in the header metadata");
    return {};
}

// walk_sets, then the InstanceUID index. A repeated InstanceUID comes before any failure the walk
// met after it, as if the walk had stopped there.
template <class Packets>
std::expected<void, ConvertError> read_sets(Packets&& packets, std::uint64_t pos, std::uint64_t header_end,
                                            bool bounded, const Options& options, HeaderMetadata& header) {
    auto walked = walk_sets(packets, pos, header_end, bounded, options, header);
    if (auto repeat = header.by_instance.build()) {
        return fail("two sets share the InstanceUID " + uuid_text(repeat->id) + at(header.sets[repeat->index].file_offset));
    }
    return walked;
}

}  // namespace

std::uint64_t uuid_hash_seed() noexcept {
    std::uint64_t seed = 0;
    try {
        std::random_device device;
        seed = (std::uint64_t{device()} << 32) ^ device();
    } catch (...) {
        // No source of randomness: where the stack and this code lie still differ from run to run.
    }
    int on_stack = 0;
    seed ^= reinterpret_cast<std::uintptr_t>(&on_stack) * 0x9e3779b97f4a7c15ULL;
    seed ^= reinterpret_cast<std::uintptr_t>(&uuid_hash_seed);
    return seed;
}

std::size_t InstanceIndex::hash(const std::uint64_t id[2]) noexcept { return hash_uuid_words(id[0], id[1]); }

template <class Slot>
std::optional<InstanceIndex::Repeat> InstanceIndex::fill(std::vector<Slot>& table) const {
    std::size_t capacity = 16;
    while (capacity < ids_.size() * 2) capacity *= 2;
    table.assign(capacity, 0);
    const std::size_t mask = capacity - 1;
    const std::size_t count = ids_.size();
    for (std::size_t n = 0; n < count; ++n) {
        const Noted& noted = ids_[n];
        std::size_t i = hash(noted.id) & mask;
        for (; table[i] != 0; i = (i + 1) & mask) {
            const Noted& there = ids_[table[i] - 1];
            if (there.id[0] == noted.id[0] && there.id[1] == noted.id[1]) {
                Repeat repeat{{}, noted.index};
                std::memcpy(repeat.id.data(), noted.id, 16);
                return repeat;
            }
        }
        table[i] = static_cast<Slot>(n + 1);
    }
    return std::nullopt;
}

std::optional<InstanceIndex::Repeat> InstanceIndex::build() {
    narrow_table_.clear();
    wide_table_.clear();
    if (ids_.size() < 0xffff) return fill(narrow_table_);
    return fill(wide_table_);
}

template <class Slot>
std::optional<std::size_t> InstanceIndex::find_in(const std::vector<Slot>& table, const Uuid& id) const noexcept {
    std::uint64_t wanted[2];
    std::memcpy(wanted, id.data(), 16);
    const std::size_t mask = table.size() - 1;
    for (std::size_t i = hash(wanted) & mask; table[i] != 0; i = (i + 1) & mask) {
        const Noted& there = ids_[table[i] - 1];
        if (there.id[0] == wanted[0] && there.id[1] == wanted[1]) return there.index;
    }
    return std::nullopt;
}

std::optional<std::size_t> InstanceIndex::find(const Uuid& id) const noexcept {
    if (!narrow_table_.empty()) return find_in(narrow_table_, id);
    if (!wide_table_.empty()) return find_in(wide_table_, id);
    return std::nullopt;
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
        // A primer of a few hundred entries lies in the window already; only a larger one is copied.
        const auto length = static_cast<std::size_t>(klv->length);
        std::vector<std::uint8_t> copy;
        std::span<const std::uint8_t> value;
        if (length <= source.window_size()) {
            auto view = source.view(klv->value_offset, length);
            if (!view) return std::unexpected(view.error());
            value = *view;
        } else {
            copy.resize(length);
            if (auto r = source.read(klv->value_offset, length, copy.data()); !r) return std::unexpected(r.error());
            value = copy;
        }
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
    const std::uint64_t first_set = std::min(pos, header_end);
    if (!bounded) {
        // Room for the sets of a typical header up front; a header that claims more grows as it is read.
        header.bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(header_end - first_set, 1 << 20)));
        if (auto r = read_sets(HeaderThroughWindow(header, source), pos, header_end, false, options, header); !r) {
            return std::unexpected(r.error());
        }
        return header;
    }
    // A counted header's sets are read from memory, with the few bytes after it that the last packet's
    // length may reach into.
    const std::uint64_t block_end = std::min(source.size(), header_end + 8);
    // A counted header's sets average a few hundred bytes: room for them and their InstanceUIDs is
    // kept up front rather than grown as they come.
    const auto sets_expected = static_cast<std::size_t>(std::min<std::uint64_t>((header_end - first_set) / 256, 1 << 14));
    header.by_instance.reserve(sets_expected);
    header.sets.reserve(sets_expected);
    if (auto r = read_sets(HeaderInMemory(header, source, first_set, block_end), pos, header_end, true, options, header); !r) {
        return std::unexpected(r.error());
    }
    return header;
}

}  // namespace mxf_regxml::detail
