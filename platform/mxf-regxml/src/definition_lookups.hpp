#pragma once

// The dictionary's definitions as the document writer asks for them: renamed types followed to the
// type they rename, the item that identifies the sets of a group, and the group of each set key.
// Definitions reach the ones they name through the dictionary's links, without a lookup; what takes
// a walk or a lookup depends on the dictionary alone, so each thread remembers it for the next
// conversion with the same dictionary.

#include <cstdint>
#include <vector>

#include "header_metadata.hpp"
#include "pointer_cache.hpp"
#include "smpte/dictionary.hpp"
#include "thread_loan.hpp"

namespace mxf_regxml::detail {

// Renames, parents: registers never chain this far.
inline constexpr int max_type_chain = 32;

class DefinitionLookups {
public:
    // Borrows the calling thread's remembered lookups, emptied first unless they are of this
    // dictionary; a conversion started while they are lent (from inside a sink) gets its own.
    explicit DefinitionLookups(const smpte::Dictionary& dictionary);

    const smpte::Dictionary& dictionary() const { return dictionary_; }

    // Sets of one group share their key, so their group is remembered by the key's value.
    const smpte::GroupDefinition* group_of_set(const LocalSet& set);

    // The type a chain of renames ends at; a special type is not followed further. Every value asks,
    // mostly of a type that is no rename: that answer is inline.
    static const smpte::TypeDefinition* resolve(const smpte::TypeDefinition* type) {
        if (!type || type->kind != smpte::TypeKind::Rename) [[likely]] return type;
        return resolve_rename(type);
    }
    // The resolved base type (element, renamed or enumeration base) of `type`.
    static const smpte::TypeDefinition* base_of(const smpte::TypeDefinition* type) {
        return type ? resolve(type->base_type_definition) : nullptr;
    }

    // The item that identifies sets of `group` (its own or an ancestor's unique-identifier item).
    const smpte::GroupDefinition::Item* unique_id_item(const smpte::GroupDefinition* group);
    // The item of a local tag that the primer pack does not list, from the group's static tags.
    static const smpte::GroupDefinition::Item* static_tag(const smpte::GroupDefinition* group, std::uint16_t tag);
    // The type of the identifier that a weak reference holds: the unique identifier of its target group.
    const smpte::TypeDefinition* weak_target_type(const smpte::TypeDefinition* type);

private:
    static const smpte::TypeDefinition* resolve_rename(const smpte::TypeDefinition* type);

public:
    // What is remembered, kept by each thread.
    struct Remembered;

private:
    void grow_set_groups();

    const smpte::Dictionary& dictionary_;
    ThreadLoan<Remembered> remembered_;
};

// A set key and its group (null for a key the dictionary lacks), in one flat table: a header uses a
// few dozen keys, every set asks.
struct DefinitionLookups::Remembered {
    struct SetGroup {
        Uuid key{};
        const smpte::GroupDefinition* group = nullptr;
        bool used = false;
    };
    std::vector<SetGroup> set_groups;  // a power of two in size, at most half full
    std::size_t set_group_count = 0;
    PointerCache unique_ids;  // group -> its identifying item
    std::uint64_t dictionary_serial = 0;
};

}  // namespace mxf_regxml::detail
