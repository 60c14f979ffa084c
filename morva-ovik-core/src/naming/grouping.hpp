#pragma once

// Grouping scanned files into packages (one package name, one resolution class) and finding the
// packages whose referenced essences no scanned file carries.

#include <cstdint>
#include <string>
#include <vector>

#include "mxf/records.hpp"
#include "naming/resolution.hpp"

namespace ovik {

// The threshold every caller passes to group_files, in Mbit/s.
inline constexpr std::uint64_t kResolutionThresholdMbps = 100;

struct PackageGroup {
    std::string name;             // the files' package_name, exactly
    std::vector<MxfFile> files;   // in the order they were given
    Resolution resolution = Resolution::UnknownRes;

    bool operator==(const PackageGroup&) const = default;
};

// A file's own class, from its parent folder ("." when its path has none), codec and bitrate.
Resolution classify_file_resolution(const MxfFile& file, std::uint64_t threshold_mbps);

// Groups by package name and class. Files of unknown class borrow the class of their package's
// classified video files (of the same folder when there is one, else of the first). The groups
// come sorted by package_order.
std::vector<PackageGroup> group_files(std::vector<MxfFile> files, std::uint64_t threshold_mbps);

struct EssenceGap {
    std::string name;
    std::vector<std::string> missing;  // in the order of first reference
    std::uint64_t total = 0;           // distinct referenced identifiers
    std::uint64_t found = 0;           // total minus missing
    Resolution resolution = Resolution::UnknownRes;

    bool operator==(const EssenceGap&) const = default;
};

// The groups, in order, that reference essences carried by none of `files`. A group without
// references, or whose files carry no essence of their own, has no gap.
std::vector<EssenceGap> find_essence_gaps(const std::vector<PackageGroup>& groups, const std::vector<MxfFile>& files);

}  // namespace ovik
