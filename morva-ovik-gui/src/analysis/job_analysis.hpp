#pragma once

// What the Analysis column shows for the selected job: every package with the new name proposed
// for each file, what blocks processing, the files and folders the scan could not read and the
// packages that miss essence files. The names come from the same planning as the Process button's
// plan, so the names shown are the names a run would use.

#include <optional>
#include <string>
#include <vector>

#include "naming/grouping.hpp"
#include "state/app_state.hpp"
#include "state/grouped_scan.hpp"

namespace ovik {

struct RenameRowView {
    std::string track;     // "V01", "A02"
    std::string old_name;  // the file's current name
    std::string new_name;  // the last component of the planned target
    bool conflict = false; // the target is planned twice or is already another file
    bool operator==(const RenameRowView&) const = default;
};

struct PackageGroupView {
    std::string name;                       // as grouped, before any "/" handling
    std::string resolution;                 // "HiRes", "LoRes" or "UnknownRes"
    std::vector<RenameRowView> rows;        // one per planned file, in the group's file order
    std::optional<std::string> codec;       // of the group's first video file
    std::optional<std::string> essence_warning;  // "{} of {} essences missing"
    std::string badge_class;                // "hires", "lores" or "unknown"
    bool operator==(const PackageGroupView&) const = default;
};

struct JobAnalysis {
    std::vector<PackageGroupView> groups;   // empty when the plan could not be made
    std::vector<std::string> conflicts;     // the plan's error, or its problems when targets are checked
    std::vector<std::string> failures;      // "{path}: {message}", in the scan's order
    // A move into a destination on another file system than the job's files (move_devices.hpp): a
    // warning, never among the conflicts, which refuse Process. analyze_grouped leaves it empty: the
    // caller adds it, since it looks at the disk, which an edit of the names must not.
    std::optional<std::string> move_warning;
    bool operator==(const JobAnalysis&) const = default;
};

// Groups and plans the scanned files with the job's own "/" choices. Only with check_targets does
// it look at the file system, at the planned targets; it changes nothing.
JobAnalysis analyze_job(const ScanOutput& scan, const WorkingSettings& settings, const SlashChoices& slash_choices,
                        bool check_targets);

// analyze_job from the scan's groups, made once per scan: a settings edit of a large job then
// plans names without grouping every file again (BM_KeystrokeWithTenThousandFiles).
JobAnalysis analyze_grouped(const ScanOutput& scan, const GroupedScan& grouped, const WorkingSettings& settings,
                            const SlashChoices& slash_choices, bool check_targets);

// The analysis of the selected job, none without a selected job that has scan output. Targets are
// checked only while the job is Ready. It holds the move warning, looked at anew on every call.
std::optional<JobAnalysis> selected_job_analysis(const AppState& state);

}  // namespace ovik
