#pragma once

// The Analysis column's analysis of the selected job, kept between renders. Grouping and naming
// every file (and, for a Ready job, looking at every target on disk) is far too slow to repeat on
// renders that change nothing of it: the update tick renders twice a second, and every progress
// event of another job writes the state. So the analysis is made again only when what it is made
// from changed: the selected job, its scan, whether it is Ready, the working settings or the job's
// "/" choices, or when "Process" found the disk changed since (`AppState::analysis_recheck`). A
// render with no state write in between costs one comparison of the store's version. The files'
// grouping into packages, which no setting changes, is the one the scan job made beside the scan,
// else one made here and kept for as long as the scan is the same, so that a keystroke in a
// setting only plans the names again.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "analysis/job_analysis.hpp"

namespace ovik::ui {

class AnalysisMemo {
public:
    // The analysis for `state`, which is the store's state after `version` completed writes.
    const std::optional<JobAnalysis>& get(const AppState& state, std::uint64_t version);
    // How many times the analysis was made.
    std::uint64_t computations() const { return computations_; }

private:
    // What the analysis is made from. A scan is recognised by its buffers: the reducer only ever
    // moves a finished scan in whole, while the previous one still lives, so a new scan of the job
    // never shows the old scan's addresses.
    struct Inputs {
        std::optional<JobId> job_id;  // the selected job, when it exists
        bool scanned = false;
        const void* files = nullptr;
        std::size_t file_count = 0;
        const void* failures = nullptr;
        std::size_t failure_count = 0;
        bool ready = false;
        WorkingSettings settings;
        SlashChoices slash_choices;
        std::uint64_t recheck = 0;
        bool operator==(const Inputs&) const = default;
    };
    static Inputs inputs_of(const AppState& state);

    std::optional<std::uint64_t> version_;
    std::optional<Inputs> inputs_;
    // The grouping of the selected job's scan whose files are at this address (see Inputs).
    struct Grouped {
        JobId job_id = 0;
        const void* files = nullptr;
        std::size_t file_count = 0;
        std::shared_ptr<const GroupedScan> scan;
    };
    std::optional<Grouped> grouped_;
    std::optional<JobAnalysis> analysis_;
    std::uint64_t computations_ = 0;
};

}  // namespace ovik::ui
