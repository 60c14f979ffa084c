#pragma once

// The flat view of each job that the Processed column draws a card for: every job that is
// processing or has been processed, in the order of the job list.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "state/app_state.hpp"

namespace ovik::ui {

struct ProcessedJobView {
    bool processing = false;
    std::uint64_t done = 0;   // Processing's counters; meaningful only while processing
    std::uint64_t total = 0;
    std::string title;
    std::string status_class;
    std::string status_label;
    // Old and new file name of the first succeeded files, at most `shown_succeeded_rows`: a card
    // never draws more, so a run of many thousand files is not turned into text on every render.
    std::vector<std::pair<std::string, std::string>> succeeded_rows;
    std::size_t succeeded_count = 0;  // all of them
    std::vector<std::pair<std::string, std::string>> failed_rows;     // full path and error text
    std::vector<std::string> problems;
    std::optional<std::string> rollback_file_text;
    std::optional<std::string> message;
    std::optional<std::string> failure_text;
    JobId job_id = 0;
    // The card's rollback was started and its RollbackFinished has not come back yet.
    bool rollback_running = false;
    // Another job is working on the run's folder: "Rollback" waits until it is free.
    bool rollback_folder_in_use = false;
    bool operator==(const ProcessedJobView&) const = default;
};

inline constexpr std::size_t shown_succeeded_rows = 50;

// Jobs in Processing, Done, RolledBack or Failed; the others get no card.
std::vector<ProcessedJobView> processed_job_views(const AppState& state);

// The progress bar's width in whole percent, halves to even (1 of 8 is 12, 3 of 8 is 38); 0 when
// nothing is counted yet.
long progress_percent(std::uint64_t done, std::uint64_t total);

}  // namespace ovik::ui
