/*
 * Compares the essences each package group refers to with those carried by the whole scan, and
 * reports the groups that lack some. It first collects every carried identifier, then walks the
 * groups in their given order.
 */
#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "naming/grouping.hpp"

namespace ovik {

std::vector<EssenceGap> find_essence_gaps(const std::vector<PackageGroup>& groups, const std::vector<MxfFile>& files) {
    // Holds views into the strings of files, which stay unchanged during the call. It covers all
    // files, so an essence carried by another package counts as found.
    std::unordered_set<std::string_view> carried;
    for (const MxfFile& file : files) {
        if (file.metadata.essence_package_id) carried.insert(*file.metadata.essence_package_id);
    }

    std::vector<EssenceGap> gaps;
    for (const PackageGroup& group : groups) {
        const auto references = [](const MxfFile& file) { return !file.metadata.referenced_package_ids.empty(); };
        const auto carries = [](const MxfFile& file) { return file.metadata.essence_package_id.has_value(); };
        if (std::none_of(group.files.begin(), group.files.end(), references)) continue;
        if (std::none_of(group.files.begin(), group.files.end(), carries)) continue;

        // A set beside the list keeps a package with very many references from costing quadratic time.
        std::vector<std::string_view> referenced;
        std::unordered_set<std::string_view> seen;
        for (const MxfFile& file : group.files) {
            for (const std::string& id : file.metadata.referenced_package_ids) {
                // The set drops repeats while the list keeps the order of first reference, which
                // missing inherits.
                if (seen.insert(id).second) referenced.push_back(id);
            }
        }
        EssenceGap gap{group.name, {}, referenced.size(), 0, group.resolution};
        for (const std::string_view id : referenced) {
            if (!carried.contains(id)) gap.missing.emplace_back(id);
        }
        if (gap.missing.empty()) continue;
        // With 5 distinct references and 2 of them missing, found is 3.
        gap.found = gap.total - gap.missing.size();
        gaps.push_back(std::move(gap));
    }
    return gaps;
}

}  // namespace ovik
