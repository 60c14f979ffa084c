#include "definition_lookups.hpp"

#include "type_ids.hpp"

namespace mxf_regxml::detail {

using smpte::TypeKind;

const smpte::TypeDefinition* DefinitionLookups::type_of(const smpte::UL& ul) {
    return cached<smpte::TypeDefinition>(type_cache_, ul, [this](const smpte::UL& id) { return dictionary_.type(id); });
}

const smpte::ElementDefinition* DefinitionLookups::element_of(const smpte::UL& ul) {
    return cached<smpte::ElementDefinition>(element_cache_, ul,
                                            [this](const smpte::UL& id) { return dictionary_.element(id); });
}

const smpte::GroupDefinition* DefinitionLookups::group_of(const smpte::UL& ul) {
    return cached<smpte::GroupDefinition>(group_cache_, ul, [this](const smpte::UL& id) { return dictionary_.group(id); });
}

const smpte::GroupDefinition* DefinitionLookups::group_of_set(const LocalSet& set) {
    auto [it, inserted] = set_groups_.try_emplace(set.key.bytes, nullptr);
    if (inserted) it->second = dictionary_.group(set.key);
    return it->second;
}

const smpte::TypeDefinition* DefinitionLookups::resolve(const smpte::TypeDefinition* type) {
    for (int i = 0; type && type->kind == TypeKind::Rename && i < max_type_chain; ++i) {
        if (special_type(type->id) != Special::None || !type->base_type) return type;
        type = type_of(*type->base_type);
    }
    return type;
}

const smpte::TypeDefinition* DefinitionLookups::base_of(const smpte::TypeDefinition* type) {
    return type && type->base_type ? resolve(type_of(*type->base_type)) : nullptr;
}

const smpte::UL* DefinitionLookups::unique_id_element(const smpte::GroupDefinition* group) {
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

const smpte::UL* DefinitionLookups::static_tag(const smpte::GroupDefinition* group, std::uint16_t tag) {
    const smpte::GroupDefinition* g = group;
    for (int i = 0; g && i < max_type_chain; ++i) {
        for (const auto& item : g->items) {
            if (item.local_tag && *item.local_tag == tag) return &item.element;
        }
        g = g->parent ? group_of(*g->parent) : nullptr;
    }
    return nullptr;
}

const smpte::TypeDefinition* DefinitionLookups::weak_target_type(const smpte::TypeDefinition* type) {
    if (!type->base_type) return nullptr;
    const smpte::GroupDefinition* group = group_of(*type->base_type);
    if (!group) return nullptr;
    const smpte::UL* id = unique_id_element(group);
    if (!id) return nullptr;
    const smpte::ElementDefinition* element = element_of(*id);
    if (!element || !element->type) return nullptr;
    return resolve(type_of(*element->type));
}

}  // namespace mxf_regxml::detail
