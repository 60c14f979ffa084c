// How a set is named: by the text of its unique identifier item, written as the uid attribute of its
// element and in place of every weak reference to it.

#include <algorithm>
#include <optional>

#include "document_walk.hpp"
#include "klv_keys.hpp"

namespace mxf_regxml::detail {

// Appends the unique identifier of a set (its PackageID, its definition's identification, ...);
// without `text` it only says whether the set has one. Every weak reference to a set asks for
// it, and a set can hold thousands of items before that one, so where the item lies is found
// once per set.
bool DocumentWalk::identifier_text(std::size_t index, std::string* text) {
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
std::optional<std::size_t> DocumentWalk::find_item(const smpte::GroupDefinition* group,
                                                   const smpte::ElementDefinition* wanted, Bytes value) {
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

}  // namespace mxf_regxml::detail
