#pragma once

// The dictionary's definitions as the document writer asks for them: each label looked up once per
// conversion, renamed types followed to the type they rename, and the item that identifies the sets
// of a group.

#include <cstdint>
#include <unordered_map>

#include "header_metadata.hpp"
#include "pointer_cache.hpp"
#include "smpte/dictionary.hpp"

namespace mxf_regxml::detail {

// Renames, parents: registers never chain this far.
inline constexpr int max_type_chain = 32;

class DefinitionLookups {
public:
    explicit DefinitionLookups(const smpte::Dictionary& dictionary) : dictionary_(dictionary) {}

    const smpte::Dictionary& dictionary() const { return dictionary_; }

    // Labels that live as long as the conversion (in the dictionary or the primer pack) are
    // remembered by their address, so each label is hashed once per file.
    const smpte::TypeDefinition* type_of(const smpte::UL& ul);
    const smpte::ElementDefinition* element_of(const smpte::UL& ul);
    const smpte::GroupDefinition* group_of(const smpte::UL& ul);
    // Sets of one group share their key, so their group is remembered by the key's value.
    const smpte::GroupDefinition* group_of_set(const LocalSet& set);

    // The type a chain of renames ends at; a special type is not followed further.
    const smpte::TypeDefinition* resolve(const smpte::TypeDefinition* type);
    // The resolved base type (element, renamed or enumeration base) of `type`.
    const smpte::TypeDefinition* base_of(const smpte::TypeDefinition* type);

    // The element that identifies sets of `group` (its own or an ancestor's unique-identifier item).
    const smpte::UL* unique_id_element(const smpte::GroupDefinition* group);
    // The element of a local tag that the primer pack does not list, from the group's static tags.
    const smpte::UL* static_tag(const smpte::GroupDefinition* group, std::uint16_t tag);
    // The type of the identifier that a weak reference holds: the unique identifier of its target group.
    const smpte::TypeDefinition* weak_target_type(const smpte::TypeDefinition* type);

private:
    template <typename Definition, typename Lookup>
    const Definition* cached(PointerCache& cache, const smpte::UL& ul, Lookup lookup) {
        bool found = false;
        const void*& value = cache.slot(&ul, found);
        if (!found) value = lookup(ul);
        return static_cast<const Definition*>(value);
    }

    const smpte::Dictionary& dictionary_;
    PointerCache type_cache_;
    PointerCache element_cache_;
    PointerCache group_cache_;
    std::unordered_map<Uuid, const smpte::GroupDefinition*, UuidHash> set_groups_;
    std::unordered_map<const smpte::GroupDefinition*, const smpte::UL*> unique_ids_;
};

}  // namespace mxf_regxml::detail
