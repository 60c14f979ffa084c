#pragma once

// What the job keeps of its scan's packages besides the scan itself: the rows of its incomplete
// packages, and the media signature that tells whether new media are the ones a project processed
// before. Both come from the scan's grouping into packages.

#include <string>
#include <vector>

#include "naming/mod.hpp"
#include "state/job_records.hpp"

namespace ovik {

// One row per gap, in the same order.
std::vector<EssenceGapRow> essence_gap_rows(const std::vector<EssenceGap>& gaps);

// "{names}|{letters}": the scan's package names and the letters of their video tracks, each sorted,
// without repeats and joined by ",".
std::string media_signature(const ScanOutput& scan);
// The same from the scan's groups (group_files).
std::string media_signature(const std::vector<PackageGroup>& groups);

}  // namespace ovik
