#include "document_writer.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "definition_lookups.hpp"
#include "klv_keys.hpp"
#include "leaf_text.hpp"
#include "name_answers.hpp"
#include "pointer_cache.hpp"
#include "tag_table.hpp"
#include "text_values.hpp"
#include "type_ids.hpp"
#include "type_sizes.hpp"

namespace mxf_regxml::detail {
namespace {

constexpr std::string_view baseline_namespace = "http://sandflow.com/ns/SMPTEST2001-1/baseline";

using smpte::TypeKind;

// How a value that is read but not written is checked: only sets, and the values that hold them,
// can fail there, so the common shapes are checked without walking every item.
enum class UnwrittenCheck : std::uint8_t {
    Walk,       // walked as a written value is, into a sink that drops it
    Set,        // a strong reference
    SetArray,   // an array of strong references
    LeafArray,  // an array of leaf values: its header and its first item decide
};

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
        : header_(header), lookups_(dictionary), tags_(header.primer, dictionary), names_(output, dictionary),
          options_(options), output_(output),
          xml_(&output), comments_(output.takes_comments()), answers_key_(output.answers_by_name()), state_(header.sets.size(), State::Unseen) {
        for (const smpte::UL& property : options.unwritten_properties) {
            if (const smpte::ElementDefinition* element = dictionary.element(property)) unwritten_.push_back(element);
        }
    }

    std::expected<void, ConvertError> run() {
        if (!lookups_.dictionary().group(header_.sets[header_.preface].key)) {
            return fail("the dictionary has no Preface group");
        }
        if (auto r = write_set(header_.preface, 0); !r) return r;
        if (output_.size() > options_.max_output_bytes) return output_cap();
        return {};
    }

private:
    enum class State : std::uint8_t { Unseen, Open, Done };
    // Where identifier_items_ holds a set without an identifier item.
    static constexpr std::uint8_t no_identifier_item = 0;

    std::unexpected<ConvertError> output_cap() const {
        return fail("document larger than the limit of " + std::to_string(options_.max_output_bytes) + " bytes");
    }

    // Asked for every set and value: the message is made only when the limit is passed.
    bool too_deep(std::size_t depth) const { return depth > options_.max_depth; }
    std::unexpected<ConvertError> depth_failure() const {
        return fail("metadata nested deeper than the limit of " + std::to_string(options_.max_depth) + " levels");
    }

    // Inside an unwritten property the output does not grow, so its size is asked once on the way in.
    bool over_output_limit() const {
        return discarding() ? discarded_over_limit_ : output_.size() > options_.max_output_bytes;
    }

    // The text of a leaf value; a reference by InstanceUID to a set of this file is written as that
    // set's identifier.
    Leaf value_text(const smpte::TypeDefinition* type, Bytes bytes, bool little, std::string* text) {
        const smpte::TypeDefinition* resolved = lookups_.resolve(type);
        if (resolved && resolved->kind == TypeKind::WeakReference && special_type(resolved->id) == Special::None &&
            bytes.size() == 16) {
            Uuid id;
            std::memcpy(id.data(), bytes.data(), 16);
            const std::optional<std::size_t> found = header_.by_instance.find(id);
            if (found && identifier_text(*found, text)) return Leaf::Written;
        }
        return leaf_text(lookups_, type, bytes, little, text);
    }

    // Writes one value as the element {name_space}name. Returns false when the bytes do not fit the
    // type; the caller then replaces the whole property by a comment.
    // What the output takes of the elements of one name, when the caller knows it already.
    struct Choices {
        bool text = false;
        bool empty = false;
    };

    std::expected<bool, ConvertError> write_value(const smpte::TypeDefinition* type, Bytes bytes,
                                                  std::string_view name_space, std::string_view name,
                                                  std::size_t depth, bool little, const Choices* choices = nullptr) {
        if (too_deep(depth)) [[unlikely]] return depth_failure();
        type = lookups_.resolve(type);
        if (!type) return false;
        scratch_.clear();
        const bool text = choices ? choices->text : text_taken(name);
        const Leaf leaf = value_text(type, bytes, little, text ? &scratch_ : nullptr);
        if (leaf == Leaf::Malformed) return false;
        if (leaf == Leaf::Written) {
            if (scratch_.empty()) {
                if (!choices) write_empty(name_space, name, depth);
                else if (choices->empty) xml_->empty_element(name_space, name, depth);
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
        // The members' sizes sit on a stack shared by the records nested in this one, so no record
        // allocates once the first few were written.
        const std::size_t first = member_sizes_.size();
        struct Pop {
            std::vector<std::size_t>& sizes;
            std::size_t first;
            ~Pop() { sizes.resize(first); }
        } pop{member_sizes_, first};
        std::size_t total = 0;
        for (const auto& member : type->members) {
            auto s = size_of(lookups_, member.type_definition);
            if (!s) return false;
            member_sizes_.push_back(*s);
            total += *s;
        }
        if (total != bytes.size()) {
            // Product versions are stored with a two-byte build type.
            if (!is_type(type->id, 0x03, 0x01, 0x02, 0x00) || type->members.empty() || bytes.size() != total + 1) {
                return false;
            }
            member_sizes_.back() += 1;
        }
        xml_->start_element(name_space, name, depth, {});
        std::size_t offset = 0;
        for (std::size_t i = 0; i < type->members.size(); ++i) {
            const auto& member = type->members[i];
            const std::size_t size = member_sizes_[first + i];
            auto r = write_value(member.type_definition, bytes.subspan(offset, size), type->name_space, member.symbol,
                                 depth + 1, little);
            if (!r || !*r) return r;
            offset += size;
        }
        xml_->end_element(name_space, name, depth);
        return true;
    }

    // Where the items of an array value lie.
    struct ArrayLayout {
        std::uint64_t count = 0;
        std::uint64_t item_size = 0;
        Bytes items;
    };

    // The items of an array value of `type`, whose items are of `element`: nothing when the bytes do
    // not fit the type (the value is malformed), a failure when the array's header claims more
    // bytes than the value holds.
    std::expected<std::optional<ArrayLayout>, ConvertError> array_layout(const smpte::TypeDefinition* type,
                                                                         const smpte::TypeDefinition* element,
                                                                         Bytes bytes, std::string_view name) {
        ArrayLayout layout{0, 0, bytes};
        if (type->kind == TypeKind::FixedArray) {
            auto s = size_of(lookups_, element);
            if (!s || *s * type->size != bytes.size()) return std::nullopt;
            layout.count = type->size;
            layout.item_size = *s;
            return layout;
        }
        if (bytes.size() < 8) {
            return fail("array " + std::string(name) + " of " + std::to_string(bytes.size()) +
                        " bytes has no count and size header");
        }
        layout.count = be32(bytes.data());
        layout.item_size = be32(bytes.data() + 4);
        layout.items = bytes.subspan(8);
        if (layout.count * layout.item_size > layout.items.size()) {
            return fail("array " + std::string(name) + " claims " + std::to_string(layout.count) + " items of " +
                        std::to_string(layout.item_size) + " bytes but holds " + std::to_string(layout.items.size()) +
                        " bytes");
        }
        if (layout.count > 0) {
            auto s = size_of(lookups_, element);
            if (s && *s != layout.item_size) return std::nullopt;
            if (layout.item_size == 0) return std::nullopt;
        }
        return layout;
    }

    std::expected<bool, ConvertError> write_array(const smpte::TypeDefinition* type, Bytes bytes,
                                                  std::string_view name_space, std::string_view name,
                                                  std::size_t depth, bool little) {
        const smpte::TypeDefinition* element = lookups_.base_of(type);
        if (!element) return false;
        auto layout = array_layout(type, element, bytes, name);
        if (!layout) return std::unexpected(std::move(layout.error()));
        if (!*layout) return false;
        const auto [count, item_size, items] = **layout;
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
            if (over_output_limit()) return output_cap();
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
        const smpte::TypeDefinition* actual = lookups_.dictionary().type(swapped);
        if (!actual) actual = lookups_.dictionary().type(as_stored);
        if (!actual) return false;
        scratch_.clear();
        const Leaf leaf = value_text(actual, bytes.subspan(17), little, text_taken(name) ? &scratch_ : nullptr);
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
            if (comments_taken()) xml_->comment("Missing set " + smpte::uuid_urn(id), depth);
            return {};
        }
        return write_set(*found, depth);
    }

    // A set that a strong reference reaches while it is written, or after.
    [[gnu::cold]] std::unexpected<ConvertError> reached_again(std::size_t index) const {
        const std::string at = std::to_string(header_.sets[index].file_offset);
        if (state_[index] == State::Open) return fail("strong reference cycle through the set at byte " + at);
        return fail("the set at byte " + at + " is strongly referenced twice");
    }

    std::expected<void, ConvertError> write_set(std::size_t index, std::size_t depth) {
        if (too_deep(depth)) [[unlikely]] return depth_failure();
        const LocalSet& set = header_.sets[index];
        if (state_[index] != State::Unseen) [[unlikely]] return reached_again(index);
        const smpte::GroupDefinition* group = lookups_.group_of_set(set);
        if (!group) {
            state_[index] = State::Done;
            if (comments_taken()) xml_->comment("Unknown group\nKey: " + set.key.to_urn(), depth);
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
            if (over_output_limit()) return output_cap();
        }
        xml_->end_element(group->name_space, group->symbol, depth);
        state_[index] = State::Done;
        return {};
    }

    TagDefinitions definitions_of(const smpte::ElementDefinition* element) {
        TagDefinitions definitions{element};
        if (element) definitions.type = element->type_definition;
        definitions.leaf = definitions.type && is_leaf_type(lookups_, definitions.type);
        definitions.known = true;
        return definitions;
    }

    // How an unwritten value of a property is checked. The properties written in a form of their
    // own are walked as they would be written.
    UnwrittenCheck unwritten_check(const smpte::ElementDefinition* element, const smpte::TypeDefinition* type) {
        if (is_byte_order_element(element->id) || is_uuid_valued_element(element->id)) return UnwrittenCheck::Walk;
        type = lookups_.resolve(type);
        if (!type) return UnwrittenCheck::Walk;
        if (type->kind == TypeKind::StrongReference) return UnwrittenCheck::Set;
        if (type->kind != TypeKind::FixedArray && type->kind != TypeKind::VariableArray && type->kind != TypeKind::Set) {
            return UnwrittenCheck::Walk;
        }
        const smpte::TypeDefinition* item = lookups_.base_of(type);
        if (!item) return UnwrittenCheck::Walk;
        if (item->kind == TypeKind::StrongReference) return UnwrittenCheck::SetArray;
        return is_leaf_type(lookups_, item) ? UnwrittenCheck::LeafArray : UnwrittenCheck::Walk;
    }

    // Checks an unwritten value of a property at `depth` as writing it into the discarding sink
    // would, failing where that fails and marking the sets it holds as seen, without passing through
    // the sink or over the items that cannot fail. Used while the output was within its limit when
    // the unwritten property began, so that no limit on the output can be passed inside it; the
    // properties written in a form of their own have been dealt with by the caller.
    std::expected<void, ConvertError> check_unwritten(UnwrittenCheck check, const smpte::ElementDefinition* element,
                                                      const smpte::TypeDefinition* type, Bytes item,
                                                      std::size_t depth) {
        if (too_deep(depth)) [[unlikely]] return depth_failure();
        switch (check) {
            case UnwrittenCheck::Walk: {
                auto written = write_value(type, item, element->name_space, element->symbol, depth, false);
                if (!written) return std::unexpected(std::move(written.error()));
                return {};
            }
            case UnwrittenCheck::Set:
                if (item.size() != 16) return {};
                return check_reference(item, depth + 1);
            case UnwrittenCheck::SetArray:
            case UnwrittenCheck::LeafArray: {
                type = lookups_.resolve(type);
                const smpte::TypeDefinition* item_type = lookups_.base_of(type);
                auto layout = array_layout(type, item_type, item, element->symbol);
                if (!layout) return std::unexpected(std::move(layout.error()));
                if (!*layout) return {};
                const auto [count, item_size, items] = **layout;
                if (check == UnwrittenCheck::LeafArray) {
                    // Every item lies at the same depth and none holds a set: only the first can fail.
                    if (count > 0 && too_deep(depth + 1)) [[unlikely]] return depth_failure();
                    return {};
                }
                for (std::uint64_t i = 0; i < count; ++i) {
                    Bytes reference = items.subspan(i * item_size, item_size);
                    if (reference.size() != 16) return {};
                    if (auto r = check_reference(reference, depth + 1); !r) return r;
                }
                return {};
            }
        }
        return {};
    }

    std::expected<void, ConvertError> check_reference(Bytes id_bytes, std::size_t depth) {
        Uuid id;
        std::memcpy(id.data(), id_bytes.data(), 16);
        const std::optional<std::size_t> found = header_.by_instance.find(id);
        if (!found) return {};
        return check_set(*found, depth);
    }

    // write_set for a set inside an unwritten value, through check_unwritten.
    std::expected<void, ConvertError> check_set(std::size_t index, std::size_t depth) {
        if (too_deep(depth)) [[unlikely]] return depth_failure();
        const LocalSet& set = header_.sets[index];
        if (state_[index] != State::Unseen) [[unlikely]] return reached_again(index);
        const smpte::GroupDefinition* group = lookups_.group_of_set(set);
        if (!group) {
            state_[index] = State::Done;
            return {};
        }
        state_[index] = State::Open;
        Bytes value = header_.value(set);
        // Every property lies at the same depth: the first fails where any would.
        if (value.size() >= 4 && too_deep(depth + 1)) [[unlikely]] return depth_failure();
        std::uint8_t* const needs = tags_.table().unwritten_needs();
        std::size_t pos = 0;
        while (pos + 4 <= value.size()) {
            const std::uint16_t tag = be16(value.data() + pos);
            const std::uint16_t length = be16(value.data() + pos + 2);
            const std::size_t at = pos + 4;
            pos = at + length;
            if (needs[tag] == TagTable::nothing_to_check) [[likely]] continue;
            // Held only until the value is checked: checking it looks up other tags.
            const TagDefinitions& definitions = tag_definitions(group, tag);
            const bool nothing = !definitions.type || definitions.leaf;
            // A tag the primer pack does not list may name another property in another group.
            if (&definitions != &unlisted_) {
                needs[tag] = nothing ? TagTable::nothing_to_check : TagTable::to_check;
            }
            if (nothing) continue;
            Bytes item = value.subspan(at, length);
            const UnwrittenCheck check = unwritten_check(definitions.element, definitions.type);
            auto r = check == UnwrittenCheck::Walk
                         ? write_property(group, tag, item, depth + 1)
                         : check_unwritten(check, definitions.element, definitions.type, item, depth + 1);
            if (!r) return r;
        }
        state_[index] = State::Done;
        return {};
    }

    // The element and type of a local tag: from the primer pack, else from the group's static tags.
    // Every property asks: what the table holds is handed out in place, not copied. The answer
    // lives until the next call.
    const TagDefinitions& tag_definitions(const smpte::GroupDefinition* group, std::uint16_t tag) {
        if (const TagDefinitions* held = tags_.table().find(tag)) [[likely]] return *held;
        if (const smpte::UL* listed = header_.primer_ul(tag)) {
            return tags_.table().add(tag, definitions_of(lookups_.dictionary().element(*listed)));
        }
        const smpte::GroupDefinition::Item* item = DefinitionLookups::static_tag(group, tag);
        unlisted_ = item ? definitions_of(item->element_definition) : TagDefinitions{};
        if (item) unlisted_.static_label = &item->element;
        return unlisted_;
    }

    // Appends the unique identifier of a set (its PackageID, its definition's identification, ...);
    // without `text` it only says whether the set has one. Every weak reference to a set asks for
    // it, and a set can hold thousands of items before that one, so where the item lies is found
    // once per set.
    bool identifier_text(std::size_t index, std::string* text) {
        const LocalSet& set = header_.sets[index];
        const smpte::GroupDefinition* group = lookups_.group_of_set(set);
        if (!group) return false;
        const smpte::GroupDefinition::Item* uid_item = lookups_.unique_id_item(group);
        if (!uid_item) return false;
        const smpte::ElementDefinition* wanted = uid_item->element_definition;
        if (!wanted || !wanted->type) return false;
        Bytes value = header_.value(set);
        bool found = false;
        const void*& where = identifier_items_.slot(&set, found);
        if (!found) {
            const std::optional<std::size_t> item_at = find_item(group, wanted, value);
            where = item_at ? static_cast<const void*>(value.data() + *item_at) : &no_identifier_item;
        }
        if (where == &no_identifier_item) return false;
        const std::size_t at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(where) - value.data());
        const std::size_t length = be16(value.data() + at + 2);
        Bytes item = value.subspan(at + 4, std::min<std::size_t>(length, value.size() - at - 4));
        const std::size_t mark = text ? text->size() : 0;
        if (leaf_text(lookups_, wanted->type_definition, item, false, text, 1) == Leaf::Written) return true;
        if (text) text->resize(mark);
        return false;
    }

    // The offset of the first item of a set that holds `wanted`.
    std::optional<std::size_t> find_item(const smpte::GroupDefinition* group, const smpte::ElementDefinition* wanted,
                                         Bytes value) {
        std::size_t pos = 0;
        while (pos + 4 <= value.size()) {
            const std::size_t at = pos;
            const std::uint16_t tag = be16(value.data() + pos);
            const std::uint16_t length = be16(value.data() + pos + 2);
            pos += 4 + std::size_t{length};
            if (tag_definitions(group, tag).element == wanted) return at;
        }
        return std::nullopt;
    }

    void unknown_property(std::string_view key, Bytes item, std::size_t depth) {
        if (!comments_taken()) return;
        std::string text = "Unknown property\nKey: ";
        text += key;
        text += "\nData: ";
        append_hex(text, item);
        xml_->comment(text, depth);
    }

    // Inlined into the loop over a set's properties, the commonest path of the walk.
    [[gnu::always_inline]] std::expected<void, ConvertError> write_property(const smpte::GroupDefinition* group,
                                                                            std::uint16_t tag, Bytes item,
                                                                            std::size_t depth) {
        // Held only until the value is written: writing it looks up other tags.
        const TagDefinitions& definitions = tag_definitions(group, tag);
        const smpte::ElementDefinition* element = definitions.element;
        const smpte::TypeDefinition* type = definitions.type;
        const bool leaf = definitions.leaf;
        if (discarding()) {
            // Inside an unwritten property only sets, and the values that hold them, can fail: a
            // property that would be a comment or a leaf value is passed over.
            if (too_deep(depth)) [[unlikely]] return depth_failure();
            if (!type || leaf) return {};
        }
        if (!definitions.known) {
            if (comments_taken()) unknown_property("local tag " + tag_text(tag), item, depth);
            return {};
        }
        if (!type) {
            if (!comments_taken()) return {};
            const smpte::UL* ul = definitions.static_label ? definitions.static_label : header_.primer_ul(tag);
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
        if (!discarding() && std::ranges::find(unwritten_, element) != unwritten_.end()) [[unlikely]] {
            return read_unwritten(element, type, leaf, item, depth);
        }
        // A leaf value is written only once its bytes are known to fit: only other values can leave
        // something behind to take back.
        // A sink that answers by name alone answers alike for every file with these definitions:
        // its answers for the property's own element are kept with them.
        Choices choices;
        const Choices* chosen = nullptr;
        if (answers_key_ != nullptr && !discarding()) {
            if (definitions.answered_for != answers_key_) {
                definitions.takes_text = text_taken(element->symbol);
                definitions.takes_empty = empty_taken(element->symbol);
                definitions.answered_for = answers_key_;
            }
            choices = {definitions.takes_text, definitions.takes_empty};
            chosen = &choices;
        }
        const std::size_t mark = leaf ? 0 : xml_->mark();
        auto written = write_value(type, item, element->name_space, element->symbol, depth, false, chosen);
        if (!written) return std::unexpected(written.error());
        if (!*written) {
            if (!leaf) xml_->rewind(mark);
            if (comments_taken()) {
                std::string text = "Malformed value of " + element->symbol + "\nData: ";
                append_hex(text, item);
                xml_->comment(text, depth);
            }
        }
        return {};
    }

    // An unwritten property is still read to its end, so that it fails where a written one would.
    [[gnu::noinline]] std::expected<void, ConvertError> read_unwritten(const smpte::ElementDefinition* element,
                                                                       const smpte::TypeDefinition* type, bool leaf,
                                                                       Bytes item, std::size_t depth) {
        discarded_over_limit_ = output_.size() > options_.max_output_bytes;
        xml_ = &discarding_sink_;
        std::expected<void, ConvertError> result;
        if (discarded_over_limit_) {
            // Walked whole, so that the limit fails where it would inside a written value.
            auto written = write_value(type, item, element->name_space, element->symbol, depth, false);
            if (!written) result = std::unexpected(std::move(written.error()));
        } else if (leaf) {
            if (too_deep(depth)) result = depth_failure();
        } else {
            result = check_unwritten(unwritten_check(element, type), element, type, item, depth);
        }
        xml_ = &output_;
        return result;
    }

    bool discarding() const { return xml_ == &discarding_sink_; }
    // Comments are composed only for a sink that keeps them, and never inside an unwritten property.
    bool comments_taken() const { return comments_ && !discarding(); }

    // Whether the text of the elements named `name` is formatted for the sink; never inside an
    // unwritten property.
    bool text_taken(std::string_view name) {
        if (discarding()) return false;
        bool found = false;
        const void*& taken = names_.answers().text.slot(name.data(), found);
        if (!found) taken = output_.takes_text(name) ? name.data() : nullptr;
        return taken != nullptr;
    }

    // Most leaf values of a header are empty elements to a sink that takes no text of them; one
    // that drops them is asked once per name.
    void write_empty(std::string_view name_space, std::string_view name, std::size_t depth) {
        if (empty_taken(name)) xml_->empty_element(name_space, name, depth);
    }
    bool empty_taken(std::string_view name) {
        if (discarding()) return false;
        bool found = false;
        const void*& taken = names_.answers().empty.slot(name.data(), found);
        if (!found) taken = output_.takes_empty(name) ? name.data() : nullptr;
        return taken != nullptr;
    }

    const HeaderMetadata& header_;
    DefinitionLookups lookups_;
    TagTableLease tags_;
    NameAnswersLease names_;  // what the output takes, by element name
    const Options& options_;
    DocumentSink& output_;
    DocumentSink* xml_;  // the output, or the discarding sink inside an unwritten property
    DiscardingSink discarding_sink_;
    const bool comments_;  // the output keeps comments
    const void* const answers_key_;  // the output's DocumentSink::answers_by_name
    std::vector<const smpte::ElementDefinition*> unwritten_;
    bool discarded_over_limit_ = false;  // the output was past its limit when the unwritten property began
    std::string uid_;
    std::vector<std::size_t> member_sizes_;  // a stack of the sizes of the members of records being written
    std::vector<State> state_;
    // By the address of a set, once looked up: the address of its identifier item in its value. A
    // header of thousands of sets has a few weak references to look them up.
    PointerCache identifier_items_;
    std::string scratch_;
    TagDefinitions unlisted_;  // the answer of tag_definitions for a tag the primer pack does not list
};

}  // namespace

std::expected<void, ConvertError> write_document(const HeaderMetadata& header, const smpte::Dictionary& dictionary,
                                                 const Options& options, DocumentSink& output) {
    DocumentWriter writer(header, dictionary, options, output);
    return writer.run();
}

}  // namespace mxf_regxml::detail
