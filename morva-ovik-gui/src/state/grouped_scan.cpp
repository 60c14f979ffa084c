/*
 * Groups a scan's files into packages and finds the essence gaps of those groups, reusing the
 * grouping a job already carries.
 */
#include "state/grouped_scan.hpp"

namespace ovik {

GroupedScan group_scan(const ScanOutput& scan) {
    GroupedScan grouped;
    grouped.groups = group_files(scan.files, kResolutionThresholdMbps);
    // Needs the finished groups, so it must follow the line above.
    grouped.gaps = find_essence_gaps(grouped.groups, scan.files);
    return grouped;
}

std::shared_ptr<const GroupedScan> grouping_of(const SourceJob& job) {
    if (job.grouping.grouped) return job.grouping.grouped;
    // The new grouping is not stored in the job, so a caller that needs it again should keep the
    // pointer.
    return std::make_shared<const GroupedScan>(group_scan(*job.scan));
}

}  // namespace ovik
