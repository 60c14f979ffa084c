#pragma once

// The text of a leaf value, the kind that a document holds as an element's text: numbers,
// identifiers, times, strings, enumerations, byte arrays.

#include <string>

#include "definition_lookups.hpp"
#include "text_values.hpp"

namespace mxf_regxml::detail {

enum class Leaf { NotLeaf, Written, Malformed };

// Appends the text form of a value of `type`, or says that values of the type are not leaves. The
// bytes of a leaf that do not fit its type give Malformed. Without `text` it only says which: a value
// that is checked but not written costs no text.
//
// A weak reference is written as the label or identifier it holds: the caller first looks for the
// set of this file that it names.
//
// `nesting` counts the types the value lies inside already (an identifier inside its set is one
// deep); types nested past max_type_chain are not leaves.
Leaf leaf_text(DefinitionLookups& lookups, const smpte::TypeDefinition* type, Bytes bytes, bool little,
               std::string* text, int nesting = 0);

// Whether values of `type` are leaves; their bytes never change that.
inline bool is_leaf_type(DefinitionLookups& lookups, const smpte::TypeDefinition* type) {
    return leaf_text(lookups, type, {}, false, nullptr) != Leaf::NotLeaf;
}

}  // namespace mxf_regxml::detail
