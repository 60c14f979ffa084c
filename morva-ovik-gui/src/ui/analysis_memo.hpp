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
// setting only plans the names again. The move warning (analysis/move_devices.hpp) looks at the
// disk, so it is kept on fewer inputs still: it is made again only when the selected job, its files,
// the operation, "in place" or the destination change, never for a keystroke in a name setting.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "analysis/job_analysis.hpp"
#include "analysis/move_devices.hpp"

namespace ovik::ui {

class AnalysisMemo {
public:
    // `device_of` tells the move warning which device a folder lies on.
    explicit AnalysisMemo(DeviceLookup device_of = device_of_nearest_folder) : device_of_(std::move(device_of)) {}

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

    // What the move warning is made from: the selected job's files, recognised as Inputs recognises
    // them, and the settings that say where a run moves them.
    struct WarningInputs {
        std::optional<JobId> job_id;
        const void* files = nullptr;
        std::size_t file_count = 0;
        TextChoice<RunOperation> operation = RunOperation::Copy;
        bool in_place = true;
        std::optional<std::filesystem::path> destination;
        bool operator==(const WarningInputs&) const = default;
    };
    // The warning for the inputs, made again only when they changed.
    const std::optional<std::string>& move_warning(const SourceJob& job, const WorkingSettings& settings);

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
    DeviceLookup device_of_;
    std::optional<WarningInputs> warning_inputs_;
    std::optional<std::string> move_warning_;
};

}  // namespace ovik::ui
