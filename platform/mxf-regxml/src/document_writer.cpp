#include "document_writer.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>

#include "klv_keys.hpp"
#include "pointer_cache.hpp"
#include "text_values.hpp"
#include "type_ids.hpp"

namespace mxf_regxml::detail {
namespace {

constexpr std::string_view baseline_namespace = "http://sandflow.com/ns/SMPTEST2001-1/baseline";
constexpr int max_type_chain = 32;  // renames, parents: registers never chain this far

using smpte::TypeKind;

enum class Leaf { NotLeaf, Written, Malformed };

std::unexpected<ConvertError> fail(std::string message) { return std::unexpected(ConvertError{std::move(message)}); }

// Takes the place of the caller's sink inside the values that are not written.
class DiscardingSink final : public DocumentSink {
public:
    void start_element(std::string_view, std::string_view, std::size_t, std::span<const Attribute>) override {}
    void empty_element(std::string_view, std::string_view, std::size_t) override {}
    void text(std::string_view) override {}
    void end_element(std::string_view, std::string_view, std::size_t) override {}
    void comment(std::string_view, std::size_t) override {}
    std::size_t size() const override { return 0; }
    std::size_t mark() override { return 0; }
    void rewind(std::size_t) override {}
};

std::string tag_text(std::uint16_t tag) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04x", tag);
    return buffer;
}

class DocumentWriter {
public:
    DocumentWriter(const HeaderMetadata& header, const smpte::Dictionary& dictionary, const Options& options,
                   DocumentSink& output)
        : header_(header), dictionary_(dictionary), options_(options), output_(output), xml_(&output),
          state_(header.sets.size(), State::Unseen), identifier_at_(header.sets.size(), not_looked_up) {
        for (const smpte::UL& property : options.unwritten_properties) {
            if (const smpte::ElementDefinition* element = dictionary.element(property)) unwritten_.push_back(element);
        }
    }

    std::expected<void, ConvertError> run() {
        if (!dictionary_.group(header_.sets[header_.preface].key)) return fail("the dictionary has no Preface group");
        if (auto r = write_set(header_.preface, 0); !r) return r;
        if (output_.size() > options_.max_output_bytes) return output_cap();
        return {};
    }

private:
    enum class State : std::uint8_t { Unseen, Open, Done };
    static constexpr std::size_t not_looked_up = std::numeric_limits<std::size_t>::max();
    static constexpr std::size_t no_identifier = not_looked_up - 1;

    std::unexpected<ConvertError> output_cap() const {
        return fail("document larger than the limit of " + std::to_string(options_.max_output_bytes) + " bytes");
    }

    std::expected<void, ConvertError> check_depth(std::size_t depth) const {
        if (depth > options_.max_depth) {
            return fail("metadata nested deeper than the limit of " + std::to_string(options_.max_depth) + " levels");
        }
        return {};
    }

    // Lookups of labels that live as long as the conversion (in the dictionary or the primer pack)
    // are remembered by the label's address, so each label is hashed once per file.
    template <typename Definition, typename Lookup>
    const Definition* cached(PointerCache& cache, const smpte::UL& ul, Lookup lookup) const {
        bool found = false;
        const void*& value = cache.slot(&ul, found);
        if (!found) value = lookup(ul);
        return static_cast<const Definition*>(value);
    }
    const smpte::TypeDefinition* type_of(const smpte::UL& ul) const {
        return cached<smpte::TypeDefinition>(type_cache_, ul, [this](const smpte::UL& id) { return dictionary_.type(id); });
    }
    const smpte::ElementDefinition* element_of(const smpte::UL& ul) const {
        return cached<smpte::ElementDefinition>(element_cache_, ul, [this](const smpte::UL& id) { return dictionary_.element(id); });
    }
    const smpte::GroupDefinition* group_of(const smpte::UL& ul) const {
        return cached<smpte::GroupDefinition>(group_cache_, ul, [this](const smpte::UL& id) { return dictionary_.group(id); });
    }
    // Sets of one group share their key, so their group is remembered by the key's value.
    const smpte::GroupDefinition* group_of_set(const LocalSet& set) const {
        auto [it, inserted] = set_groups_.try_emplace(set.key.bytes, nullptr);
        if (inserted) it->second = dictionary_.group(set.key);
        return it->second;
    }

    const smpte::TypeDefinition* resolve(const smpte::TypeDefinition* type) const {
        for (int i = 0; type && type->kind == TypeKind::Rename && i < max_type_chain; ++i) {
            if (special_type(type->id) != Special::None || !type->base_type) return type;
            type = type_of(*type->base_type);
        }
        return type;
    }

    const smpte::TypeDefinition* base_of(const smpte::TypeDefinition* type) const {
        return type && type->base_type ? resolve(type_of(*type->base_type)) : nullptr;
    }

    // The element that identifies sets of `group` (its own or an ancestor's unique-identifier item).
    const smpte::UL* unique_id_element(const smpte::GroupDefinition* group) const {
        auto found = unique_ids_.find(group);
        if (found != unique_ids_.end()) return found->second;
        const smpte::UL* result = nullptr;
        const smpte::GroupDefinition* g = group;
        for (int i = 0; g && i < max_type_chain && !result; ++i) {
            for (const auto& item : g->items) {
                if (item.is_unique_id) {
                    result = &item.element;
                    break;
                }
            }
            g = g->parent ? group_of(*g->parent) : nullptr;
        }
        unique_ids_.emplace(group, result);
        return result;
    }

    // The element of a local tag that the primer pack does not list, from the group's static tags.
    const smpte::UL* static_tag(const smpte::GroupDefinition* group, std::uint16_t tag) const {
        const smpte::GroupDefinition* g = group;
        for (int i = 0; g && i < max_type_chain; ++i) {
            for (const auto& item : g->items) {
                if (item.local_tag && *item.local_tag == tag) return &item.element;
            }
            g = g->parent ? group_of(*g->parent) : nullptr;
        }
        return nullptr;
    }

    std::optional<std::size_t> size_of(const smpte::TypeDefinition* type, int guard = 0) const {
        type = resolve(type);
        if (!type || guard > max_type_chain) return std::nullopt;
        switch (special_type(type->id)) {
            case Special::Auid:
            case Special::Uuid: return 16;
            case Special::PackageId: return 32;
            case Special::Rational:
            case Special::TimeStamp: return 8;
            case Special::Date:
            case Special::Time: return 4;
            case Special::Version:
            case Special::Utf16Char: return 2;
            default: break;
        }
        switch (type->kind) {
            case TypeKind::Integer: return type->size ? std::optional<std::size_t>(type->size) : std::nullopt;
            case TypeKind::Character: return 1;
            case TypeKind::Enumeration: return size_of(base_of(type), guard + 1);
            case TypeKind::StrongReference: return 16;
            case TypeKind::WeakReference: {
                auto target = weak_target_type(type);
                if (target) return size_of(target, guard + 1);
                return 16;
            }
            case TypeKind::Record: {
                std::size_t total = 0;
                for (const auto& member : type->members) {
                    auto s = size_of(type_of(member.type), guard + 1);
                    if (!s) return std::nullopt;
                    total += *s;
                }
                return total;
            }
            case TypeKind::FixedArray: {
                auto s = size_of(base_of(type), guard + 1);
                if (!s) return std::nullopt;
                return *s * type->size;
            }
            default: return std::nullopt;
        }
    }

    // The type of the identifier that a weak reference holds: the unique identifier of its target group.
    const smpte::TypeDefinition* weak_target_type(const smpte::TypeDefinition* type) const {
        if (!type->base_type) return nullptr;
        const smpte::GroupDefinition* group = group_of(*type->base_type);
        if (!group) return nullptr;
        const smpte::UL* id = unique_id_element(group);
        if (!id) return nullptr;
        const smpte::ElementDefinition* element = element_of(*id);
        if (!element || !element->type) return nullptr;
        return resolve(type_of(*element->type));
    }

    // Appends the text form of a leaf value, or says the type is not a leaf. Without `text` it only
    // says which: a value that is checked but not written costs no text.
    Leaf leaf_text(const smpte::TypeDefinition* type, Bytes bytes, bool little, std::string* text, int guard = 0) {
        type = resolve(type);
        if (!type || guard > max_type_chain) return Leaf::NotLeaf;
        switch (special_type(type->id)) {
            case Special::Auid:
                if (bytes.size() != 16) return Leaf::Malformed;
                if (text) append_auid(*text, bytes);
                return Leaf::Written;
            case Special::Uuid:
                if (bytes.size() != 16) return Leaf::Malformed;
                if (text) append_uuid(*text, bytes);
                return Leaf::Written;
            case Special::PackageId:
                if (bytes.size() != 32) return Leaf::Malformed;
                if (text) append_umid(*text, bytes);
                return Leaf::Written;
            case Special::Rational:
                if (bytes.size() != 8) return Leaf::Malformed;
                if (text) append_rational(*text, bytes, little);
                return Leaf::Written;
            case Special::TimeStamp:
                if (bytes.size() != 8) return Leaf::Malformed;
                if (text) append_timestamp(*text, bytes);
                return Leaf::Written;
            case Special::Date:
                if (bytes.size() != 4) return Leaf::Malformed;
                if (text) append_date(*text, bytes);
                return Leaf::Written;
            case Special::Time:
                if (bytes.size() != 4) return Leaf::Malformed;
                if (text) append_time(*text, bytes);
                return Leaf::Written;
            case Special::Version:
                if (bytes.size() != 2) return Leaf::Malformed;
                if (text) *text += std::to_string(bytes[0]) + "." + std::to_string(bytes[1]);
                return Leaf::Written;
            case Special::Float:
                if (bytes.size() != type->size && type->size != 0) return Leaf::Malformed;
                if (text) append_float(*text, bytes, little);
                return Leaf::Written;
            case Special::Utf16Char:
                if (bytes.size() != 2) return Leaf::Malformed;
                if (text) append_utf16(*text, bytes, little);
                return Leaf::Written;
            default: break;
        }
        switch (type->kind) {
            case TypeKind::Integer:
                if (type->size == 0 || type->size > 8 || bytes.size() != type->size) return Leaf::Malformed;
                if (text) *text += type->is_signed ? std::to_string(read_signed(bytes, little))
                                                   : std::to_string(read_unsigned(bytes, little));
                return Leaf::Written;
            case TypeKind::Character:
                if (text) append_8bit(*text, bytes);
                return Leaf::Written;
            case TypeKind::String: {
                const smpte::TypeDefinition* character = base_of(type);
                if (character && special_type(character->id) == Special::Utf16Char) {
                    if (bytes.size() % 2 != 0) return Leaf::Malformed;
                    if (text) append_utf16(*text, bytes, little);
                } else {
                    if (text) append_8bit(*text, bytes);
                }
                return Leaf::Written;
            }
            case TypeKind::Enumeration: return enumeration_text(type, bytes, little, text, guard);
            case TypeKind::WeakReference: {
                // A reference by InstanceUID to a set of this file is written as that set's identifier.
                if (bytes.size() == 16 && guard == 0) {
                    Uuid id;
                    std::memcpy(id.data(), bytes.data(), 16);
                    const std::optional<std::size_t> found = header_.by_instance.find(id);
                    if (found && identifier_text(*found, text)) {
                        return Leaf::Written;
                    }
                }
                const smpte::TypeDefinition* target = weak_target_type(type);
                if (target) {
                    Leaf leaf = leaf_text(target, bytes, little, text, guard + 1);
                    if (leaf != Leaf::NotLeaf) return leaf;
                }
                if (bytes.size() == 16) {
                    if (text) append_auid(*text, bytes);
                } else if (bytes.size() == 32) {
                    if (text) append_umid(*text, bytes);
                } else {
                    return Leaf::Malformed;
                }
                return Leaf::Written;
            }
            case TypeKind::VariableArray:
            case TypeKind::Set:
            case TypeKind::FixedArray: {
                const smpte::TypeDefinition* element = base_of(type);
                if (!element || special_type(element->id) != Special::UInt8) return Leaf::NotLeaf;
                if (type->kind == TypeKind::FixedArray && bytes.size() != type->size) return Leaf::Malformed;
                if (text) append_hex(*text, bytes);
                return Leaf::Written;
            }
            case TypeKind::Opaque:
            case TypeKind::Stream:
                if (text) append_hex(*text, bytes);
                return Leaf::Written;
            default: return Leaf::NotLeaf;
        }
    }

    Leaf enumeration_text(const smpte::TypeDefinition* type, Bytes bytes, bool little, std::string* text, int guard) {
        const smpte::TypeDefinition* base = base_of(type);
        if (!base) return Leaf::Malformed;
        const Special special = special_type(base->id);
        if (special == Special::Auid) {
            // Extendible enumerations hold labels.
            if (bytes.size() != 16) return Leaf::Malformed;
            if (text) append_auid(*text, bytes);
            return Leaf::Written;
        }
        if (base->kind != TypeKind::Integer) return leaf_text(base, bytes, little, text, guard + 1);
        // Some writers store an enumeration wider than its base type (the build type of a product
        // version takes two bytes); the value is read from all of them.
        if (bytes.empty() || bytes.size() > 8) return Leaf::Malformed;
        if (!text) return Leaf::Written;
        const std::int64_t value = base->is_signed ? read_signed(bytes, little)
                                                   : static_cast<std::int64_t>(read_unsigned(bytes, little));
        for (const auto& candidate : type->values) {
            if (parse_integer(candidate.value) == value) {
                *text += candidate.symbol;
                return Leaf::Written;
            }
        }
        *text += "UNDEFINED";
        return Leaf::Written;
    }

    static std::optional<std::int64_t> parse_integer(std::string_view s) {
        bool negative = false;
        if (!s.empty() && s[0] == '-') {
            negative = true;
            s.remove_prefix(1);
        }
        int base = 10;
        if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
            base = 16;
            s.remove_prefix(2);
        }
        if (s.empty()) return std::nullopt;
        std::uint64_t v = 0;
        for (char c : s) {
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return std::nullopt;
            v = v * base + d;
        }
        return negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
    }

    // Writes one value as the element {name_space}name. Returns false when the bytes do not fit the
    // type; the caller then replaces the whole property by a comment.
    std::expected<bool, ConvertError> write_value(const smpte::TypeDefinition* type, Bytes bytes,
                                                  std::string_view name_space, std::string_view name,
                                                  std::size_t depth, bool little) {
        if (auto r = check_depth(depth); !r) return std::unexpected(r.error());
        type = resolve(type);
        if (!type) return false;
        scratch_.clear();
        const Leaf leaf = leaf_text(type, bytes, little, text_taken(name) ? &scratch_ : nullptr);
        if (leaf == Leaf::Malformed) return false;
        if (leaf == Leaf::Written) {
            if (scratch_.empty()) {
                write_empty(name_space, name, depth);
            } else {
                xml_->start_element(name_space, name, depth, {});
                xml_->text(scratch_);
                xml_->end_element(name_space, name, depth);
            }
            return true;
        }
        switch (type->kind) {
            case TypeKind::Record: return write_record(type, bytes, name_space, name, depth, little);
            case TypeKind::FixedArray:
            case TypeKind::VariableArray:
            case TypeKind::Set: return write_array(type, bytes, name_space, name, depth, little);
            case TypeKind::StrongReference: {
                if (bytes.size() != 16) return false;
                xml_->start_element(name_space, name, depth, {});
                if (auto r = write_reference(bytes, depth + 1); !r) return std::unexpected(r.error());
                xml_->end_element(name_space, name, depth);
                return true;
            }
            case TypeKind::Indirect: return write_indirect(bytes, name_space, name, depth);
            default: return false;
        }
    }

    std::expected<bool, ConvertError> write_record(const smpte::TypeDefinition* type, Bytes bytes,
                                                   std::string_view name_space, std::string_view name,
                                                   std::size_t depth, bool little) {
        std::vector<std::size_t> sizes;
        std::size_t total = 0;
        for (const auto& member : type->members) {
            auto s = size_of(type_of(member.type));
            if (!s) return false;
            sizes.push_back(*s);
            total += *s;
        }
        if (total != bytes.size()) {
            // Product versions are stored with a two-byte build type.
            if (!is_type(type->id, 0x03, 0x01, 0x02, 0x00) || sizes.empty() || bytes.size() != total + 1) return false;
            sizes.back() += 1;
        }
        xml_->start_element(name_space, name, depth, {});
        std::size_t offset = 0;
        for (std::size_t i = 0; i < type->members.size(); ++i) {
            const auto& member = type->members[i];
            auto r = write_value(type_of(member.type), bytes.subspan(offset, sizes[i]), type->name_space,
                                 member.symbol, depth + 1, little);
            if (!r || !*r) return r;
            offset += sizes[i];
        }
        xml_->end_element(name_space, name, depth);
        return true;
    }

    std::expected<bool, ConvertError> write_array(const smpte::TypeDefinition* type, Bytes bytes,
                                                  std::string_view name_space, std::string_view name,
                                                  std::size_t depth, bool little) {
        const smpte::TypeDefinition* element = base_of(type);
        if (!element) return false;
        std::uint64_t count = 0;
        std::uint64_t item_size = 0;
        Bytes items = bytes;
        if (type->kind == TypeKind::FixedArray) {
            auto s = size_of(element);
            if (!s || *s * type->size != bytes.size()) return false;
            count = type->size;
            item_size = *s;
        } else {
            if (bytes.size() < 8) {
                return fail("array " + std::string(name) + " of " + std::to_string(bytes.size()) +
                            " bytes has no count and size header");
            }
            count = be32(bytes.data());
            item_size = be32(bytes.data() + 4);
            items = bytes.subspan(8);
            if (count * item_size > items.size()) {
                return fail("array " + std::string(name) + " claims " + std::to_string(count) + " items of " +
                            std::to_string(item_size) + " bytes but holds " + std::to_string(items.size()) +
                            " bytes");
            }
            if (count > 0) {
                auto s = size_of(element);
                if (s && *s != item_size) return false;
                if (item_size == 0) return false;
            }
        }
        if (count == 0) {
            write_empty(name_space, name, depth);
            return true;
        }
        xml_->start_element(name_space, name, depth, {});
        const bool strong = element->kind == TypeKind::StrongReference;
        for (std::uint64_t i = 0; i < count; ++i) {
            Bytes item = items.subspan(i * item_size, item_size);
            if (strong) {
                if (item.size() != 16) return false;
                if (auto r = write_reference(item, depth + 1); !r) return std::unexpected(r.error());
            } else {
                auto r = write_value(element, item, element->name_space, element->symbol, depth + 1, little);
                if (!r || !*r) return r;
            }
            if (output_.size() > options_.max_output_bytes) return output_cap();
        }
        xml_->end_element(name_space, name, depth);
        return true;
    }

    std::expected<bool, ConvertError> write_indirect(Bytes bytes, std::string_view name_space, std::string_view name,
                                                     std::size_t depth) {
        if (bytes.size() < 17) return false;
        const bool little = bytes[0] == 0x4c;
        if (!little && bytes[0] != 0x42) return false;
        std::array<std::uint8_t, 16> id{};
        std::memcpy(id.data(), bytes.data() + 1, 16);
        if (little) {
            // Data1, Data2 and Data3 of the identifier are stored little-endian.
            std::swap(id[0], id[3]);
            std::swap(id[1], id[2]);
            std::swap(id[4], id[5]);
            std::swap(id[6], id[7]);
        }
        smpte::UL as_stored{id};
        smpte::UL swapped;
        std::memcpy(swapped.bytes.data(), id.data() + 8, 8);
        std::memcpy(swapped.bytes.data() + 8, id.data(), 8);
        const smpte::TypeDefinition* actual = dictionary_.type(swapped);
        if (!actual) actual = dictionary_.type(as_stored);
        if (!actual) return false;
        scratch_.clear();
        const Leaf leaf = leaf_text(actual, bytes.subspan(17), little, text_taken(name) ? &scratch_ : nullptr);
        if (leaf != Leaf::Written) return false;
        const DocumentSink::Attribute actual_type{baseline_namespace, "actualType", actual->symbol};
        xml_->start_element(name_space, name, depth, std::span(&actual_type, 1));
        if (!scratch_.empty()) xml_->text(scratch_);
        xml_->end_element(name_space, name, depth);
        return true;
    }

    std::expected<void, ConvertError> write_reference(Bytes id_bytes, std::size_t depth) {
        Uuid id;
        std::memcpy(id.data(), id_bytes.data(), 16);
        const std::optional<std::size_t> found = header_.by_instance.find(id);
        if (!found) {
            xml_->comment("Missing set " + smpte::uuid_urn(id), depth);
            return {};
        }
        return write_set(*found, depth);
    }

    std::expected<void, ConvertError> write_set(std::size_t index, std::size_t depth) {
        if (auto r = check_depth(depth); !r) return r;
        const LocalSet& set = header_.sets[index];
        if (state_[index] == State::Open) {
            return fail("strong reference cycle through the set at byte " + std::to_string(set.file_offset));
        }
        if (state_[index] == State::Done) {
            return fail("the set at byte " + std::to_string(set.file_offset) + " is strongly referenced twice");
        }
        const smpte::GroupDefinition* group = group_of_set(set);
        if (!group) {
            state_[index] = State::Done;
            xml_->comment("Unknown group\nKey: " + set.key.to_urn(), depth);
            return {};
        }
        state_[index] = State::Open;
        Bytes value = header_.value(set);
        uid_.clear();
        if (!discarding() && xml_->takes_attributes() && identifier_text(index, &uid_)) {
            const DocumentSink::Attribute uid{baseline_namespace, "uid", uid_};
            xml_->start_element(group->name_space, group->symbol, depth, std::span(&uid, 1));
        } else {
            xml_->start_element(group->name_space, group->symbol, depth, {});
        }

        std::size_t pos = 0;
        while (pos + 4 <= value.size()) {
            const std::uint16_t tag = be16(value.data() + pos);
            const std::uint16_t length = be16(value.data() + pos + 2);
            Bytes item = value.subspan(pos + 4, length);
            pos += 4 + std::size_t{length};
            if (auto r = write_property(group, tag, item, depth + 1); !r) return r;
            if (output_.size() > options_.max_output_bytes) return output_cap();
        }
        xml_->end_element(group->name_space, group->symbol, depth);
        state_[index] = State::Done;
        return {};
    }

    struct TagDefinitions {
        const smpte::UL* ul = nullptr;
        const smpte::ElementDefinition* element = nullptr;
        const smpte::TypeDefinition* type = nullptr;
    };

    TagDefinitions definitions_of(const smpte::UL* ul) const {
        TagDefinitions definitions{ul};
        definitions.element = ul ? element_of(*ul) : nullptr;
        if (definitions.element && definitions.element->type) definitions.type = type_of(*definitions.element->type);
        return definitions;
    }

    // The element and type of a local tag. Every property of every set asks, and a header uses a
    // few hundred tags at most: the tags that the primer pack lists (the same in every set) are
    // looked up once per conversion.
    TagDefinitions tag_definitions(const smpte::GroupDefinition* group, std::uint16_t tag) {
        if ((tag_count_ + 1) * 2 > tag_slots_.size()) grow_tags();
        const std::size_t mask = tag_slots_.size() - 1;
        std::size_t i = (tag * 0x9e37u >> 4) & mask;
        for (; tag_slots_[i].used; i = (i + 1) & mask) {
            if (tag_slots_[i].tag == tag) return tag_slots_[i].definitions;
        }
        const smpte::UL* listed = header_.primer_ul(tag);
        if (!listed) return definitions_of(static_tag(group, tag));
        tag_slots_[i] = TagSlot{tag, true, definitions_of(listed)};
        ++tag_count_;
        return tag_slots_[i].definitions;
    }

    void grow_tags() {
        std::vector<TagSlot> old = std::move(tag_slots_);
        tag_slots_.assign(old.empty() ? 128 : old.size() * 2, TagSlot{});
        const std::size_t mask = tag_slots_.size() - 1;
        for (const TagSlot& slot : old) {
            if (!slot.used) continue;
            std::size_t i = (slot.tag * 0x9e37u >> 4) & mask;
            while (tag_slots_[i].used) i = (i + 1) & mask;
            tag_slots_[i] = slot;
        }
    }

    const smpte::UL* tag_element(const smpte::GroupDefinition* group, std::uint16_t tag) const {
        if (const smpte::UL* ul = header_.primer_ul(tag)) return ul;
        return static_tag(group, tag);
    }

    // Appends the unique identifier of a set (its PackageID, its definition's identification, ...);
    // without `text` it only says whether the set has one. Every weak reference to a set asks for
    // it, and a set can hold thousands of items before that one, so where the item lies is found
    // once per set.
    bool identifier_text(std::size_t index, std::string* text) {
        const LocalSet& set = header_.sets[index];
        const smpte::GroupDefinition* group = group_of_set(set);
        if (!group) return false;
        const smpte::UL* uid_element = unique_id_element(group);
        if (!uid_element) return false;
        const smpte::ElementDefinition* wanted = element_of(*uid_element);
        if (!wanted || !wanted->type) return false;
        Bytes value = header_.value(set);
        std::size_t& at = identifier_at_[index];
        if (at == not_looked_up) at = find_item(group, wanted, value).value_or(no_identifier);
        if (at == no_identifier) return false;
        const std::size_t length = be16(value.data() + at + 2);
        Bytes item = value.subspan(at + 4, std::min<std::size_t>(length, value.size() - at - 4));
        const std::size_t mark = text ? text->size() : 0;
        if (leaf_text(type_of(*wanted->type), item, false, text, 1) == Leaf::Written) return true;
        if (text) text->resize(mark);
        return false;
    }

    // The offset of the first item of a set that holds `wanted`.
    std::optional<std::size_t> find_item(const smpte::GroupDefinition* group, const smpte::ElementDefinition* wanted,
                                         Bytes value) const {
        std::size_t pos = 0;
        while (pos + 4 <= value.size()) {
            const std::size_t at = pos;
            const std::uint16_t tag = be16(value.data() + pos);
            const std::uint16_t length = be16(value.data() + pos + 2);
            pos += 4 + std::size_t{length};
            const smpte::UL* ul = tag_element(group, tag);
            if (ul && element_of(*ul) == wanted) return at;
        }
        return std::nullopt;
    }

    void unknown_property(std::string_view key, Bytes item, std::size_t depth) {
        std::string text = "Unknown property\nKey: ";
        text += key;
        text += "\nData: ";
        append_hex(text, item);
        xml_->comment(text, depth);
    }

    std::expected<void, ConvertError> write_property(const smpte::GroupDefinition* group, std::uint16_t tag,
                                                     Bytes item, std::size_t depth) {
        const TagDefinitions definitions = tag_definitions(group, tag);
        const smpte::UL* ul = definitions.ul;
        const smpte::ElementDefinition* element = definitions.element;
        const smpte::TypeDefinition* type = definitions.type;
        if (discarding()) {
            // Inside an unwritten property only sets, and the values that hold them, can fail: a
            // property that would be a comment or a leaf value is passed over.
            if (auto r = check_depth(depth); !r) return r;
            if (!type || leaf_text(type, item, false, nullptr) != Leaf::NotLeaf) return {};
        }
        if (!ul) {
            unknown_property("local tag " + tag_text(tag), item, depth);
            return {};
        }
        if (!type) {
            std::string key;
            append_auid(key, Bytes(ul->bytes.data(), 16));
            unknown_property(key, item, depth);
            return {};
        }
        if (is_byte_order_element(element->id) && item.size() == 2) {
            const std::uint16_t order = be16(item.data());
            if (order == 0x4d4d || order == 0x4949) {
                xml_->start_element(element->name_space, element->symbol, depth, {});
                if (text_taken(element->symbol)) xml_->text(order == 0x4d4d ? "BigEndian" : "LittleEndian");
                xml_->end_element(element->name_space, element->symbol, depth);
                return {};
            }
        }
        if (is_uuid_valued_element(element->id) && item.size() == 16) {
            scratch_.clear();
            if (text_taken(element->symbol)) append_uuid(scratch_, item);
            xml_->start_element(element->name_space, element->symbol, depth, {});
            if (!scratch_.empty()) xml_->text(scratch_);
            xml_->end_element(element->name_space, element->symbol, depth);
            return {};
        }
        // An unwritten property is still read to its end, so that it fails where a written one would.
        const bool unwritten = !discarding() && std::ranges::find(unwritten_, element) != unwritten_.end();
        if (unwritten) xml_ = &discarding_sink_;
        const std::size_t mark = xml_->mark();
        auto written = write_value(type, item, element->name_space, element->symbol, depth, false);
        if (unwritten) xml_ = &output_;
        if (!written) return std::unexpected(written.error());
        if (!*written && !unwritten) {
            xml_->rewind(mark);
            std::string text = "Malformed value of " + element->symbol + "\nData: ";
            append_hex(text, item);
            xml_->comment(text, depth);
        }
        return {};
    }

    bool discarding() const { return xml_ == &discarding_sink_; }

    // Whether the text of the elements named `name` is formatted for the sink; never inside an
    // unwritten property.
    bool text_taken(std::string_view name) {
        if (discarding()) return false;
        bool found = false;
        const void*& taken = text_taken_.slot(name.data(), found);
        if (!found) taken = output_.takes_text(name) ? name.data() : nullptr;
        return taken != nullptr;
    }

    // Most leaf values of a header are empty elements to a sink that takes no text of them; one
    // that drops them is asked once per name.
    void write_empty(std::string_view name_space, std::string_view name, std::size_t depth) {
        if (discarding()) return;
        bool found = false;
        const void*& taken = empty_taken_.slot(name.data(), found);
        if (!found) taken = output_.takes_empty(name) ? name.data() : nullptr;
        if (taken != nullptr) xml_->empty_element(name_space, name, depth);
    }

    const HeaderMetadata& header_;
    const smpte::Dictionary& dictionary_;
    const Options& options_;
    DocumentSink& output_;
    DocumentSink* xml_;  // the output, or the discarding sink inside an unwritten property
    DiscardingSink discarding_sink_;
    std::vector<const smpte::ElementDefinition*> unwritten_;
    std::string uid_;
    std::vector<State> state_;
    mutable std::unordered_map<const smpte::GroupDefinition*, const smpte::UL*> unique_ids_;
    mutable PointerCache type_cache_;
    mutable PointerCache element_cache_;
    mutable PointerCache group_cache_;
    PointerCache text_taken_;  // by the address of the element's name, which lives as long as the conversion
    PointerCache empty_taken_;  // the same, for empty elements
    mutable std::unordered_map<Uuid, const smpte::GroupDefinition*, UuidHash> set_groups_;
    struct TagSlot {
        std::uint16_t tag = 0;
        bool used = false;
        TagDefinitions definitions;
    };
    std::vector<TagSlot> tag_slots_;  // a power of two in size, at most half full
    std::size_t tag_count_ = 0;
    std::vector<std::size_t> identifier_at_;  // per set: offset of its identifier item, once looked up
    std::string scratch_;
};

}  // namespace

std::expected<void, ConvertError> write_document(const HeaderMetadata& header, const smpte::Dictionary& dictionary,
                                                 const Options& options, DocumentSink& output) {
    DocumentWriter writer(header, dictionary, options, output);
    return writer.run();
}

}  // namespace mxf_regxml::detail
