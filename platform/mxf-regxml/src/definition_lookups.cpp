/*
 * Answers questions about dictionary definitions for the document walk, and keeps the answers that
 * cost a lookup or a climb through parent groups in storage lent by the thread. The constructor
 * empties that storage when the dictionary's serial differs, because it holds pointers into the
 * dictionary. After that group_of_set and unique_id_item fill it on demand, and weak_target_type
 * builds on the latter. Climbs along renames and parents stop after max_type_chain steps, so a
 * dictionary with a cycle cannot hang them.
 */
#include "definition_lookups.hpp"

#include <cstring>

#include "type_ids.hpp"

namespace mxf_regxml::detail {
namespace {

// Compared as two words: every set asks, and a call to compare 16 bytes costs more than the rest.
bool same_key(const Uuid& a, const Uuid& b) {
    std::uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a.data(), 8);
    std::memcpy(&a1, a.data() + 8, 8);
    std::memcpy(&b0, b.data(), 8);
    std::memcpy(&b1, b.data() + 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

// Keys of unknown groups are few in real headers; past this many the table is started afresh, so
// that hostile files cannot make a thread hold on to a large one.
constexpr std::size_t most_set_keys_kept = 4096;

}  // namespace

using smpte::TypeKind;

DefinitionLookups::DefinitionLookups(const smpte::Dictionary& dictionary) : dictionary_(dictionary) {
    Remembered& kept = *remembered_;
    if (kept.dictionary_serial != dictionary.serial() || kept.set_group_count > most_set_keys_kept) {
        kept.set_groups.clear();
        kept.set_group_count = 0;
        kept.unique_ids.clear();
        kept.dictionary_serial = dictionary.serial();
    }
}

const smpte::GroupDefinition* DefinitionLookups::group_of_set(const LocalSet& set) {
    auto& set_groups = remembered_->set_groups;
    // Growing before the probe guarantees a free entry, without which the loop below might not
    // end. With 64 entries, the call that finds 31 keys held still passes (32 * 2 = 64), and the
    // one that finds 32 doubles the table (33 * 2 = 66). An emptied table has size 0 and grows
    // here too.
    if ((remembered_->set_group_count + 1) * 2 > set_groups.size()) grow_set_groups();
    const std::size_t mask = set_groups.size() - 1;
    for (std::size_t i = UuidHash{}(set.key.bytes) & mask;; i = (i + 1) & mask) {
        Remembered::SetGroup& entry = set_groups[i];
        if (!entry.used) {
            entry = Remembered::SetGroup{set.key.bytes, dictionary_.group(set.key), true};
            ++remembered_->set_group_count;
            return entry.group;
        }
        if (same_key(entry.key, set.key.bytes)) return entry.group;
    }
}

void DefinitionLookups::grow_set_groups() {
    auto& set_groups = remembered_->set_groups;
    std::vector<Remembered::SetGroup> old = std::move(set_groups);
    set_groups.assign(old.empty() ? 64 : old.size() * 2, Remembered::SetGroup{});
    const std::size_t mask = set_groups.size() - 1;
    for (const Remembered::SetGroup& entry : old) {
        if (!entry.used) continue;
        // The wider mask moves an entry's home position, so each is placed afresh. Keys in the
        // table are distinct, so looking for a free place is enough.
        std::size_t i = UuidHash{}(entry.key) & mask;
        while (set_groups[i].used) i = (i + 1) & mask;
        set_groups[i] = entry;
    }
}

const smpte::TypeDefinition* DefinitionLookups::resolve_rename(const smpte::TypeDefinition* type) {
    for (int i = 0; type && type->kind == TypeKind::Rename && i < max_type_chain; ++i) {
        // A rename that names no base is returned as it stands. One whose base has no linked
        // definition ends the loop with null, which write_value treats as malformed.
        if (special_type(type->id) != Special::None || !type->base_type) return type;
        type = type->base_type_definition;
    }
    return type;
}

const smpte::GroupDefinition::Item* DefinitionLookups::unique_id_item(const smpte::GroupDefinition* group) {
    bool found = false;
    const void*& cached = remembered_->unique_ids.slot(group, found);
    // A null answer is remembered too, so a group without an identifying item is not climbed
    // again.
    if (found) return static_cast<const smpte::GroupDefinition::Item*>(cached);
    const smpte::GroupDefinition::Item* result = nullptr;
    const smpte::GroupDefinition* g = group;
    for (int i = 0; g && i < max_type_chain && !result; ++i) {
        for (const auto& item : g->items) {
            if (item.is_unique_id) {
                result = &item;
                break;
            }
        }
        g = g->parent_definition;
    }
    cached = result;
    return result;
}

const smpte::GroupDefinition::Item* DefinitionLookups::static_tag(const smpte::GroupDefinition* group,
                                                                  std::uint16_t tag) {
    const smpte::GroupDefinition* g = group;
    for (int i = 0; g && i < max_type_chain; ++i) {
        for (const auto& item : g->items) {
            if (item.local_tag && *item.local_tag == tag) return &item;
        }
        g = g->parent_definition;
    }
    return nullptr;
}

const smpte::TypeDefinition* DefinitionLookups::weak_target_type(const smpte::TypeDefinition* type) {
    const smpte::GroupDefinition* group = type->base_group_definition;
    if (!group) return nullptr;
    const smpte::GroupDefinition::Item* id = unique_id_item(group);
    if (!id || !id->element_definition) return nullptr;
    return resolve(id->element_definition->type_definition);
}

}  // namespace mxf_regxml::detail
