/*
 * Reduces a scan's packages to display rows for the gaps and to one text that can be compared for
 * equality. Sorting and removing repeats make that text independent of the order in which packages
 * were found.
 */
#include "events/scan_summary.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "text/utf8.hpp"

namespace ovik {

std::vector<EssenceGapRow> essence_gap_rows(const std::vector<EssenceGap>& gaps) {
    std::vector<EssenceGapRow> rows;
    rows.reserve(gaps.size());
    for (const auto& gap : gaps) {
        rows.push_back(EssenceGapRow{gap.name, std::string(resolution_text(gap.resolution)), gap.missing.size(), gap.total});
    }
    return rows;
}

std::string media_signature(const ScanOutput& scan) {
    return media_signature(group_files(scan.files, kResolutionThresholdMbps));
}

std::string media_signature(const std::vector<PackageGroup>& groups) {
    std::vector<std::string> names;
    std::vector<std::string> letters;
    for (const auto& group : groups) {
        names.push_back(group.name);
        // Only the first video file of a package supplies its letter. A package without video, or
        // with track number 0, still adds its name.
        auto video = std::find_if(group.files.begin(), group.files.end(),
                                  [](const MxfFile& file) { return file.track.kind == TrackKind::Video; });
        if (video == group.files.end() || video->track.number == 0) continue;
        // Track 1 gives 64 + 1 = 65, the letter A, and track 3 gives C.
        letters.push_back(encode_utf8(static_cast<char32_t>(64 + video->track.number)));
    }
    for (auto* list : {&names, &letters}) {
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    // Packages P2 and P1, both on video track 1, give "P1,P2|A"; no packages give "|".
    return fmt::format("{}|{}", fmt::join(names, ","), fmt::join(letters, ","));
}

}  // namespace ovik
