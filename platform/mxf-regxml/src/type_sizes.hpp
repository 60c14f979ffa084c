#pragma once

// How many bytes a value of a type takes, where the type alone decides it: records and fixed arrays
// are cut into their members by these sizes.

#include <cstddef>
#include <optional>

#include "definition_lookups.hpp"
#include "type_ids.hpp"

namespace mxf_regxml::detail {

// The size of every value of a special type; 0 where the type's own definition decides (floats,
// bytes) or the type is not special.
std::size_t special_size(Special special);

// The size of a value of `type`, or nothing when values of it vary in size.
std::optional<std::size_t> size_of(DefinitionLookups& lookups, const smpte::TypeDefinition* type);

}  // namespace mxf_regxml::detail
