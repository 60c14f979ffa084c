// The properties that are read but not written (Options::unwritten_properties): each is still read
// to its end, failing where writing it would and marking the sets it holds as seen, but through a
// sink that drops everything and, where that cannot change the outcome, without walking its items.
// The core leaves out a header's Dictionary this way, hundreds of sets read at a byte a property
// (ReadMxf in morva_ovik_core_bench).

#include <optional>

#include "document_walk.hpp"
#include "klv_keys.hpp"
#include "type_ids.hpp"

namespace mxf_regxml::detail {

using smpte::TypeKind;

// An unwritten property is still read to its end, so that it fails where a written one would.
std::expected<void, ConvertError> DocumentWalk::read_unwritten(const smpte::ElementDefinition* element,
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

// How an unwritten value of a property is checked. The properties written in a form of their
// own are walked as they would be written.
UnwrittenCheck DocumentWalk::unwritten_check(const smpte::ElementDefinition* element,
                                             const smpte::TypeDefinition* type) {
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
std::expected<void, ConvertError> DocumentWalk::check_unwritten(UnwrittenCheck check,
                                                                const smpte::ElementDefinition* element,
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

std::expected<void, ConvertError> DocumentWalk::check_reference(Bytes id_bytes, std::size_t depth) {
    const std::optional<std::size_t> found = set_named(instance_id(id_bytes));
    if (!found) return {};
    return check_set(*found, depth);
}

// write_set for a set inside an unwritten value, through check_unwritten.
std::expected<void, ConvertError> DocumentWalk::check_set(std::size_t index, std::size_t depth) {
    if (!enterable(index, depth)) [[unlikely]] return not_enterable(index, depth);
    const smpte::GroupDefinition* group = enter_set(index);
    if (!group) return {};
    Bytes value = header_.value(header_.sets[index]);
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
                     ? walk_property(group, tag, item, depth + 1)
                     : check_unwritten(check, definitions.element, definitions.type, item, depth + 1);
        if (!r) return r;
    }
    state_[index] = State::Done;
    return {};
}

}  // namespace mxf_regxml::detail
