#pragma once

// The part of a job's analysis that no setting changes: its files grouped into packages and the
// packages' essence gaps. The scan job makes it beside the scan (ScanGrouping), and the Analysis
// column plans names from it at every settings edit.

#include <vector>

#include "naming/grouping.hpp"
#include "state/job_records.hpp"

namespace ovik {

struct GroupedScan {
    std::vector<PackageGroup> groups;
    std::vector<EssenceGap> gaps;
    bool operator==(const GroupedScan&) const = default;
};

GroupedScan group_scan(const ScanOutput& scan);

// The job's grouping of its scan: the one its scan job made, else one made now. The job must have
// scan output.
std::shared_ptr<const GroupedScan> grouping_of(const SourceJob& job);

}  // namespace ovik
