#pragma once

// What the job keeps of its scan's packages besides the scan itself: the rows of its incomplete
// packages, and the media signature that tells whether new media are the ones a project processed
// before. Both group a copy of the scan's files and keep only the result.

#include <string>
#include <vector>

#include "naming/mod.hpp"
#include "state/job_records.hpp"

namespace ovik {

// One row per gap, in the same order.
std::vector<EssenceGapRow> essence_gap_rows(const std::vector<EssenceGap>& gaps);

// The rows of the scan's incomplete packages.
std::vector<EssenceGapRow> gap_rows_of(const ScanOutput& scan);

// "{names}|{letters}": the scan's package names and the letters of their video tracks, each sorted,
// without repeats and joined by ",".
std::string media_signature(const ScanOutput& scan);

}  // namespace ovik
