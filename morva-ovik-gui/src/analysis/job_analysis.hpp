#pragma once

// What the Analysis column shows for the selected job. This is a first, smaller analysis: package
// groups with the proposed names, what blocks processing and the scan's failures. The per-row
// conflict flags, codecs and essence warnings come with the column itself.

#include <optional>
#include <string>
#include <vector>

#include "state/app_state.hpp"

namespace ovik {

struct RenameRowView {
    std::string track;
    std::string old_name;
    std::string new_name;
    bool operator==(const RenameRowView&) const = default;
};

struct PackageGroupView {
    std::string name;
    std::string resolution;
    std::vector<RenameRowView> rows;
    bool operator==(const PackageGroupView&) const = default;
};

struct JobAnalysis {
    std::vector<PackageGroupView> groups;
    std::vector<std::string> conflicts;
    std::vector<std::string> failures;  // "{path}: {message}"
    bool operator==(const JobAnalysis&) const = default;
};

JobAnalysis analyze_job(const ScanOutput& scan, const WorkingSettings& settings, const SlashChoices& slash_choices,
                        bool check_targets);

// The analysis of the selected job, none without a selected job that has scan output. Targets are
// checked only while the job is Ready.
std::optional<JobAnalysis> selected_job_analysis(const AppState& state);

}  // namespace ovik
