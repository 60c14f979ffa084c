/*
 * Works out the byte size of a value from its type definition alone. A table answers first for the
 * special types; otherwise the kind of the type decides, following base types, reference targets
 * and record members recursively. Where any step on the way has no fixed size, the whole answer is
 * empty.
 */
#include "type_sizes.hpp"

#include <array>

namespace mxf_regxml::detail {
namespace {

using smpte::TypeKind;

// Indexed by the enumerator's value, with UInt8 taken as the last one: an enumerator added after
// it would fall outside the array. Entries not set below stay 0.
constexpr std::array<std::size_t, static_cast<std::size_t>(Special::UInt8) + 1> special_sizes = [] {
    std::array<std::size_t, static_cast<std::size_t>(Special::UInt8) + 1> sizes{};
    auto set = [&sizes](Special special, std::size_t size) { sizes[static_cast<std::size_t>(special)] = size; };
    set(Special::Auid, 16);
    set(Special::Uuid, 16);
    set(Special::PackageId, 32);
    set(Special::Rational, 8);
    set(Special::TimeStamp, 8);
    set(Special::Date, 4);
    set(Special::Time, 4);
    set(Special::Version, 2);
    set(Special::Utf16Char, 2);
    return sizes;
}();

std::optional<std::size_t> size_with_guard(DefinitionLookups& lookups, const smpte::TypeDefinition* type, int guard) {
    type = lookups.resolve(type);
    // The depth limit ends the recursion when definitions refer to one another in a circle.
    if (!type || guard > max_type_chain) return std::nullopt;
    // Asked before the kind, so a special type takes its table size however it is defined. A size
    // of 0 falls through to the switch.
    if (const std::size_t size = special_size(special_type(type->id))) return size;
    switch (type->kind) {
        // A stored size of 0 means no known size, not an empty value.
        case TypeKind::Integer: return type->size ? std::optional<std::size_t>(type->size) : std::nullopt;
        case TypeKind::Character: return 1;
        case TypeKind::Enumeration: return size_with_guard(lookups, lookups.base_of(type), guard + 1);
        case TypeKind::StrongReference: return 16;
        case TypeKind::WeakReference: {
            // The identifier of the target set, or a label where the target has none.
            if (const smpte::TypeDefinition* target = lookups.weak_target_type(type)) {
                return size_with_guard(lookups, target, guard + 1);
            }
            return 16;
        }
        case TypeKind::Record: {
            std::size_t total = 0;
            for (const auto& member : type->members) {
                auto size = size_with_guard(lookups, member.type_definition, guard + 1);
                // One member without a fixed size leaves the record without one, since the members
                // after it could not be located.
                if (!size) return std::nullopt;
                total += *size;
            }
            return total;
        }
        case TypeKind::FixedArray: {
            auto size = size_with_guard(lookups, lookups.base_of(type), guard + 1);
            if (!size) return std::nullopt;
            // Here the type's own size is its item count: 3 items of 4 bytes take 12.
            return *size * type->size;
        }
        // Variable arrays and sets, among others, end here.
        default: return std::nullopt;
    }
}

}  // namespace

std::size_t special_size(Special special) { return special_sizes[static_cast<std::size_t>(special)]; }

std::optional<std::size_t> size_of(DefinitionLookups& lookups, const smpte::TypeDefinition* type) {
    return size_with_guard(lookups, type, 0);
}

}  // namespace mxf_regxml::detail
