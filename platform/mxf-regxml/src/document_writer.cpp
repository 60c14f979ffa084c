// The written document: each set from the Preface down, its properties and their values, in the
// order the sets' strong references give. The walk's state and its other parts: document_walk.hpp.

#include "document_writer.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

#include "document_walk.hpp"
#include "klv_keys.hpp"
#include "text_values.hpp"
#include "type_ids.hpp"
#include "type_sizes.hpp"

namespace mxf_regxml::detail {
namespace {

// The namespace of the uid attribute of a set and the actualType attribute of an indirect value.
constexpr std::string_view baseline_namespace = "http://sandflow.com/ns/SMPTEST2001-1/baseline";

using smpte::TypeKind;

std::string tag_text(std::uint16_t tag) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04x", tag);
    return buffer;
}

}  // namespace

std::expected<void, ConvertError> DocumentWalk::run() {
    // Checked up front because write_set turns a set of unknown group into a comment and succeeds,
    // which would pass off a document without content as a good one.
    if (!lookups_.dictionary().group(header_.sets[header_.preface].key)) {
        return fail("the dictionary has no Preface group");
    }
    if (auto r = write_set(header_.preface, 0); !r) return r;
    // write_set compares the size after each property, so the closing tag of the outermost set is
    // covered only here.
    if (output_.size() > options_.max_output_bytes) return output_cap();
    return {};
}

std::unexpected<ConvertError> DocumentWalk::output_cap() const {
    return fail("document larger than the limit of " + std::to_string(options_.max_output_bytes) + " bytes");
}

// Writes one set as an element and, through the strong references among its properties, the sets
// below it. The set is Open while its properties are written and Done afterwards, which is how
// reached_again tells a cycle from a second reference.
std::expected<void, ConvertError> DocumentWalk::write_set(std::size_t index, std::size_t depth) {
    if (!enterable(index, depth)) [[unlikely]] return not_enterable(index, depth);
    const smpte::GroupDefinition* group = enter_set(index);
    const LocalSet& set = header_.sets[index];
    if (!group) {
        if (comments_taken()) xml_->comment("Unknown group\nKey: " + set.key.to_urn(), depth);
        return {};
    }
    Bytes value = header_.value(set);
    // uid_ is shared by the sets of the walk. The start tag has to be written before the property
    // loop, since a nested set overwrites it.
    uid_.clear();
    if (!discarding() && xml_->takes_attributes() && identifier_text(index, &uid_)) {
        const DocumentSink::Attribute uid{baseline_namespace, "uid", uid_};
        xml_->start_element(group->name_space, group->symbol, depth, std::span(&uid, 1));
    } else {
        xml_->start_element(group->name_space, group->symbol, depth, {});
    }

    std::size_t pos = 0;
    // Each item is a two-byte tag, a two-byte length and that many bytes of value, so a 16-byte
    // value moves pos on by 20. Fewer than four bytes left at the end cannot hold an item header
    // and are passed over.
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

// A set that a strong reference reaches while it is written, or after.
std::unexpected<ConvertError> DocumentWalk::reached_again(std::size_t index) const {
    const std::string at = std::to_string(header_.sets[index].file_offset);
    // Open means that the set's own write is still in progress further up the call stack, so its
    // reference chain has led back to it.
    if (state_[index] == State::Open) return fail("strong reference cycle through the set at byte " + at);
    return fail("the set at byte " + at + " is strongly referenced twice");
}

// Decides how one property appears: as a comment, as one of two elements with a form of their own,
// as a value that is only checked, or as an ordinary value. A malformed value still returns
// success, with a comment in its place; an error returned from here ends the conversion.
std::expected<void, ConvertError> DocumentWalk::write_property(const smpte::GroupDefinition* group,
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
    // The tag has a label, but the dictionary lacks its element or the element's type. Beyond this
    // branch both pointers are non-null, since a type is only ever taken from an element.
    if (!type) {
        if (!comments_taken()) return {};
        // A tag found through the group's static items is absent from the primer pack, so its
        // label comes with the definitions instead.
        const smpte::UL* ul = definitions.static_label ? definitions.static_label : header_.primer_ul(tag);
        std::string key;
        append_auid(key, Bytes(ul->bytes.data(), 16));
        unknown_property(key, item, depth);
        return {};
    }
    if (is_byte_order_element(element->id) && item.size() == 2) {
        const std::uint16_t order = be16(item.data());
        // 0x4d4d is written as BigEndian and 0x4949 as LittleEndian. Another two-byte value falls
        // through and is written by its dictionary type.
        if (order == 0x4d4d || order == 0x4949) {
            xml_->start_element(element->name_space, element->symbol, depth, {});
            if (text_taken(element->symbol)) xml_->text(order == 0x4d4d ? "BigEndian" : "LittleEndian");
            xml_->end_element(element->name_space, element->symbol, depth);
            return {};
        }
    }
    // Sixteen bytes are written as a UUID here whatever type the dictionary gives the element; a
    // value of another length takes the ordinary path.
    if (is_uuid_valued_element(element->id) && item.size() == 16) {
        scratch_.clear();
        if (text_taken(element->symbol)) append_uuid(scratch_, item);
        xml_->start_element(element->name_space, element->symbol, depth, {});
        if (!scratch_.empty()) xml_->text(scratch_);
        xml_->end_element(element->name_space, element->symbol, depth);
        return {};
    }
    // Inside an unwritten property the output is already being discarded, so a listed property
    // nested there needs no second switch.
    if (!discarding() && std::ranges::find(unwritten_, element) != unwritten_.end()) [[unlikely]] {
        return read_unwritten(element, type, leaf, item, depth);
    }
    // A leaf value is written only once its bytes are known to fit: only other values can leave
    // something behind to take back.
    // A sink that answers by name alone answers alike for every file with these definitions:
    // its answers for the property's own element are kept with them.
    Choices choices;
    const Choices* chosen = nullptr;
    // While discarding, text_taken and empty_taken answer false for every name. Storing that with
    // the definitions would silence the element later, when it is really written.
    if (answers_key_ != nullptr && !discarding()) {
        if (definitions.answered_for != answers_key_) {
            definitions.takes_text = text_taken(element->symbol);
            definitions.takes_empty = empty_taken(element->symbol);
            definitions.answered_for = answers_key_;
        }
        // Copied to the stack because the definitions may be replaced while a nested set looks up
        // its own tags.
        choices = {definitions.takes_text, definitions.takes_empty};
        chosen = &choices;
    }
    // Taken before the value writes anything. If the third member of a record proves malformed,
    // the start tag and the first two members are already out, and rewinding to this mark removes
    // them so that the comment stands alone.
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

// How the unwritten values' walk (unwritten_values.cpp) reaches write_property, which is inlined here.
std::expected<void, ConvertError> DocumentWalk::walk_property(const smpte::GroupDefinition* group, std::uint16_t tag,
                                                              Bytes item, std::size_t depth) {
    return write_property(group, tag, item, depth);
}

void DocumentWalk::unknown_property(std::string_view key, Bytes item, std::size_t depth) {
    if (!comments_taken()) return;
    std::string text = "Unknown property\nKey: ";
    text += key;
    text += "\nData: ";
    append_hex(text, item);
    xml_->comment(text, depth);
}

// A null element still gives known = true: the tag was identified and only its definition is
// missing. write_property then reports the full label rather than the bare local tag.
TagDefinitions DocumentWalk::definitions_of(const smpte::ElementDefinition* element) {
    TagDefinitions definitions{element};
    if (element) definitions.type = element->type_definition;
    definitions.leaf = definitions.type && is_leaf_type(lookups_, definitions.type);
    definitions.known = true;
    return definitions;
}

// The text of a leaf value; a reference by InstanceUID to a set of this file is written as that
// set's identifier.
Leaf DocumentWalk::value_text(const smpte::TypeDefinition* type, Bytes bytes, bool little, std::string* text) {
    const smpte::TypeDefinition* resolved = lookups_.resolve(type);
    if (resolved && resolved->kind == TypeKind::WeakReference && special_type(resolved->id) == Special::None &&
        bytes.size() == 16) {
        // A target that is not in this file, or that yields no identifier text, falls through to
        // leaf_text, which formats the reference's own bytes.
        const std::optional<std::size_t> found = set_named(instance_id(bytes));
        if (found && identifier_text(*found, text)) return Leaf::Written;
    }
    return leaf_text(lookups_, type, bytes, little, text);
}

// Writes one value as the element {name_space}name. Returns false when the bytes do not fit the
// type; the caller then replaces the whole property by a comment.
std::expected<bool, ConvertError> DocumentWalk::write_value(const smpte::TypeDefinition* type, Bytes bytes,
                                                            std::string_view name_space, std::string_view name,
                                                            std::size_t depth, bool little, const Choices* choices) {
    if (too_deep(depth)) [[unlikely]] return depth_failure();
    type = lookups_.resolve(type);
    if (!type) return false;
    // scratch_ is shared by the whole walk and nested values clear it, so a leaf's text is handed
    // to the sink before any other value is started.
    scratch_.clear();
    const bool text = choices ? choices->text : text_taken(name);
    // With a null text pointer the bytes are still judged, so a malformed value is reported even
    // to a sink that wants no text.
    const Leaf leaf = value_text(type, bytes, little, text ? &scratch_ : nullptr);
    if (leaf == Leaf::Malformed) return false;
    if (leaf == Leaf::Written) {
        // Empty either because the value has no text or because the sink declined it. Both become
        // an empty element, if the sink takes those.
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
    // Only values that leaf_text neither wrote nor rejected arrive here. The kinds listed hold
    // other values; a kind without a case is reported as malformed.
    switch (type->kind) {
        case TypeKind::Record: return write_record(type, bytes, name_space, name, depth, little);
        case TypeKind::FixedArray:
        case TypeKind::VariableArray:
        case TypeKind::Set: return write_array(type, bytes, name_space, name, depth, little);
        case TypeKind::StrongReference: {
            if (bytes.size() != 16) return false;
            xml_->start_element(name_space, name, depth, {});
            // A missing target leaves this element with at most a comment inside, while a cycle, a
            // second reference or excessive depth ends the conversion.
            if (auto r = write_reference(bytes, depth + 1); !r) return std::unexpected(r.error());
            xml_->end_element(name_space, name, depth);
            return true;
        }
        // The surrounding byte order is not passed on, because an indirect value states its own in
        // its first byte.
        case TypeKind::Indirect: return write_indirect(bytes, name_space, name, depth);
        default: return false;
    }
}

std::expected<bool, ConvertError> DocumentWalk::write_record(const smpte::TypeDefinition* type, Bytes bytes,
                                                             std::string_view name_space, std::string_view name,
                                                             std::size_t depth, bool little) {
    // The members' sizes sit on a stack shared by the records nested in this one, so no record
    // allocates once the first few were written.
    const std::size_t first = member_sizes_.size();
    struct Pop {
        std::vector<std::size_t>& sizes;
        std::size_t first;
        // Runs on every way out, including the early returns, so the enclosing record finds its
        // own sizes on top again.
        ~Pop() { sizes.resize(first); }
    } pop{member_sizes_, first};
    std::size_t total = 0;
    for (const auto& member : type->members) {
        auto s = size_of(lookups_, member.type_definition);
        // Members lie end to end without lengths of their own, so one of unknown size leaves the
        // offsets of those after it undetermined.
        if (!s) return false;
        member_sizes_.push_back(*s);
        total += *s;
    }
    if (total != bytes.size()) {
        // Product versions are stored with a two-byte build type.
        if (!is_type(type->id, 0x03, 0x01, 0x02, 0x00) || type->members.empty() || bytes.size() != total + 1) {
            return false;
        }
        // If the members add up to 9 bytes and the value holds 10, the last member is read as one
        // byte longer than its type says.
        member_sizes_.back() += 1;
    }
    xml_->start_element(name_space, name, depth, {});
    // The sizes now add up to exactly the length of the value, so each member's slice stays inside
    // it.
    std::size_t offset = 0;
    for (std::size_t i = 0; i < type->members.size(); ++i) {
        const auto& member = type->members[i];
        const std::size_t size = member_sizes_[first + i];
        auto r = write_value(member.type_definition, bytes.subspan(offset, size), type->name_space, member.symbol,
                             depth + 1, little);
        // The record's start tag is already out. A false result travels up to write_property,
        // which rewinds the whole property rather than just this member.
        if (!r || !*r) return r;
        offset += size;
    }
    xml_->end_element(name_space, name, depth);
    return true;
}

// The items of an array value of `type`, whose items are of `element`: nothing when the bytes do
// not fit the type (the value is malformed), a failure when the array's header claims more
// bytes than the value holds.
std::expected<std::optional<ArrayLayout>, ConvertError> DocumentWalk::array_layout(
    const smpte::TypeDefinition* type, const smpte::TypeDefinition* element, Bytes bytes, std::string_view name) {
    ArrayLayout layout{0, 0, bytes};
    if (type->kind == TypeKind::FixedArray) {
        auto s = size_of(lookups_, element);
        // A fixed array has no header: its count comes from the type, and the bytes must match
        // exactly. Three items of two bytes need 6 bytes, neither more nor less.
        if (!s || *s * type->size != bytes.size()) return std::nullopt;
        layout.count = type->size;
        layout.item_size = *s;
        return layout;
    }
    if (bytes.size() < 8) {
        return fail("array " + std::string(name) + " of " + std::to_string(bytes.size()) +
                    " bytes has no count and size header");
    }
    // Both header fields are 32 bits wide but held in 64, so their product below cannot overflow.
    // A count of 3 and an item size of 16 require 48 bytes after the header; bytes beyond those
    // are ignored.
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
        // The header's item size must agree with the element type when that has a known size.
        // Otherwise the header alone decides how the items are cut.
        if (s && *s != layout.item_size) return std::nullopt;
        // A count of 4294967295 with an item size of 0 gets past the check of claimed bytes, as
        // the product is 0. Refusing it here keeps write_array from looping over that many empty
        // items.
        if (layout.item_size == 0) return std::nullopt;
    }
    return layout;
}

std::expected<bool, ConvertError> DocumentWalk::write_array(const smpte::TypeDefinition* type, Bytes bytes,
                                                            std::string_view name_space, std::string_view name,
                                                            std::size_t depth, bool little) {
    const smpte::TypeDefinition* element = lookups_.base_of(type);
    if (!element) return false;
    auto layout = array_layout(type, element, bytes, name);
    // The two layers mean different things: an error ends the conversion, while an empty optional
    // marks only this property as malformed.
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
        // Referenced sets are written directly inside the array's element. Other items each get an
        // element of their own, named after the item type.
        if (strong) {
            if (item.size() != 16) return false;
            if (auto r = write_reference(item, depth + 1); !r) return std::unexpected(r.error());
        } else {
            auto r = write_value(element, item, element->name_space, element->symbol, depth + 1, little);
            if (!r || !*r) return r;
        }
        // A single array can hold a great many items, so the limit is tested after each one
        // instead of waiting for the check that write_set makes once the property is finished.
        if (over_output_limit()) return output_cap();
    }
    xml_->end_element(name_space, name, depth);
    return true;
}

std::expected<bool, ConvertError> DocumentWalk::write_indirect(Bytes bytes, std::string_view name_space,
                                                               std::string_view name, std::size_t depth) {
    // One byte of byte order and 16 of type identifier come before the value, so exactly 17 bytes
    // means a value of no bytes.
    if (bytes.size() < 17) return false;
    const bool little = bytes[0] == 0x4c;
    if (!little && bytes[0] != 0x42) return false;
    std::array<std::uint8_t, 16> id{};
    std::memcpy(id.data(), bytes.data() + 1, 16);
    // Identifier bytes 04 03 02 01 06 05 08 07 become 01 02 03 04 05 06 07 08; the remaining eight
    // keep their order.
    if (little) {
        // Data1, Data2 and Data3 of the identifier are stored little-endian.
        std::swap(id[0], id[3]);
        std::swap(id[1], id[2]);
        std::swap(id[4], id[5]);
        std::swap(id[6], id[7]);
    }
    smpte::UL as_stored{id};
    smpte::UL swapped;
    // Exchanges the two halves of the identifier: bytes 8 to 15 come first, then bytes 0 to 7.
    // This form is looked up first, and the unexchanged one is tried only when the dictionary has
    // no type for it.
    std::memcpy(swapped.bytes.data(), id.data() + 8, 8);
    std::memcpy(swapped.bytes.data() + 8, id.data(), 8);
    const smpte::TypeDefinition* actual = lookups_.dictionary().type(swapped);
    if (!actual) actual = lookups_.dictionary().type(as_stored);
    if (!actual) return false;
    scratch_.clear();
    const Leaf leaf = value_text(actual, bytes.subspan(17), little, text_taken(name) ? &scratch_ : nullptr);
    // Only leaf values are written inside an indirect value; a record or an array here counts as
    // malformed. Nothing has gone to the sink yet, so there is nothing to take back.
    if (leaf != Leaf::Written) return false;
    const DocumentSink::Attribute actual_type{baseline_namespace, "actualType", actual->symbol};
    // A start tag is written even when there is no text, because empty_element cannot carry the
    // actualType attribute.
    xml_->start_element(name_space, name, depth, std::span(&actual_type, 1));
    if (!scratch_.empty()) xml_->text(scratch_);
    xml_->end_element(name_space, name, depth);
    return true;
}

// Expects exactly 16 bytes, which both callers check beforehand. A reference to a set the header
// does not hold is noted in a comment and the walk goes on.
std::expected<void, ConvertError> DocumentWalk::write_reference(Bytes id_bytes, std::size_t depth) {
    const Uuid id = instance_id(id_bytes);
    const std::optional<std::size_t> found = set_named(id);
    if (!found) {
        if (comments_taken()) xml_->comment("Missing set " + smpte::uuid_urn(id), depth);
        return {};
    }
    return write_set(*found, depth);
}

std::expected<void, ConvertError> write_document(const HeaderMetadata& header, const smpte::Dictionary& dictionary,
                                                 const Options& options, DocumentSink& output) {
    // The walk keeps references to the header, the options and the sink, and its record of visited
    // sets serves a single run.
    DocumentWalk walk(header, dictionary, options, output);
    return walk.run();
}

}  // namespace mxf_regxml::detail
