#pragma once

// The essence descriptor's facts: the codec, the picture facts and the bitrates.

#include <cstdint>
#include <optional>
#include <string>

#include "mxf/element_tree.hpp"

#include "mxf/records.hpp"

namespace ovik {

struct EssenceFacts {
    std::optional<std::string> codec;
    std::optional<PictureFacts> picture;
    std::optional<std::uint64_t> bitrate;        // with a codec only
    std::optional<std::uint64_t> sound_bitrate;  // without a codec only
};

// True for an EssenceDescription whose descriptor set is neither a tape nor an import descriptor.
bool describes_own_essence(const Element& essence_description);

// The file's essence descriptor set: the first element child of the first EssenceDescription that
// describes the file's own essence; an empty node when there is none.
Element find_essence_descriptor(const Element& root);

// Reads the descriptor's facts. file_size is the file's size in bytes; bitrates are the average
// over the whole file.
EssenceFacts read_essence_facts(const Element& root, std::uint64_t file_size);

// The same, given the essence descriptor set and the document's first MaterialPackage element as
// a walk of the whole document found them (empty nodes when there are none).
EssenceFacts read_essence_facts(const Element& descriptor, const Element& first_material,
                                std::uint64_t file_size);

}  // namespace ovik
