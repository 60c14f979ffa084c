#pragma once

// The start timecode of a file: eight digits, hours, minutes, seconds and frames ("10003012").

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mxf/element_tree.hpp"

namespace ovik {

// The numbers of one timecode component.
struct TimecodeStart {
    std::uint64_t start = 0;   // StartTimecode, counted in edit units of `rate`
    std::uint64_t base = 0;    // FramesPerSecond, the rounded timecode base, never 0
    double rate = 0.0;         // EditRate of the enclosing track, else the base
    bool drop_frame = false;   // DropFrame
};

// The numbers of a Timecode component; absent when its StartTimecode or FramesPerSecond is missing,
// unreadable or (for the base) zero.
std::optional<TimecodeStart> read_timecode_start(const Element& timecode);

// read_timecode_start, formatted.
std::optional<std::string> read_timecode(const Element& timecode);

// The first timecode of a Timecode component inside a package element named `kind`
// ("MaterialPackage" or "SourcePackage"), in document order.
std::optional<std::string> find_start_timecode(const Element& root, std::string_view kind);

// Formats a count of timecode edit units as "HHMMSSFF" (more hour digits from 100 hours on).
// A count at the base or at its 1000/1001 rate is the timecode's own frame count; a count at any
// other rate is converted to frames of the base first. Drop-frame counts at a base that is a
// multiple of 30 are labelled the SMPTE ST 12-1 way.
std::string format_timecode(std::uint64_t frames, std::uint64_t base, double rate, bool drop_frame = false);

// The file's start timecode: from the material package, else from a source package. When the
// timecode belongs to a package that the file's own essence package (essence_package, possibly
// empty) references, the reference's StartPosition is added: the clip starts that far into the
// tape or import source.
std::optional<std::string> start_timecode(const Element& root, const Element& essence_package);

// The same, given the document's MaterialPackage and SourcePackage elements in document order, as
// a walk of the whole document found them.
std::optional<std::string> start_timecode(std::span<const Element> material_packages,
                                          std::span<const Element> source_packages,
                                          const Element& essence_package);

}  // namespace ovik
