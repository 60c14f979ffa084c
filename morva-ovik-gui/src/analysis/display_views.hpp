#pragma once

// Display texts of the three columns: the selected job's folders, the job cards and the result
// rows of a finished run. None of them fails; paths become text with what is not valid Unicode
// replaced.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "state/job_records.hpp"

namespace ovik {

struct JobCardView {
    std::string title;
    std::string count_text;  // "{} files", or "{} files · {} folders" for two folders or more
    std::string status_class;
    std::string status_label;
    JobId job_id = 0;
    bool selected = false;
    bool removable = false;  // not while the job is processing
    // The job's message while no Processed card shows it: what a rollback from the rollback dialog
    // did, and what it left where, stays in sight after the rescan that follows it.
    std::optional<std::string> note;
    bool operator==(const JobCardView&) const = default;
};

std::vector<std::string> folder_display_strings(const std::vector<std::filesystem::path>& folders);

std::vector<JobCardView> job_card_views(const std::vector<SourceJob>& jobs, std::optional<JobId> selected);

// Whether the job's status gives it a card in the Processed column (its run, its results).
bool has_processed_card(const JobStatus& status);

// The last component of each path of each pair, empty when a path has none.
std::vector<std::pair<std::string, std::string>> path_pair_strings(const std::vector<PathPair>& pairs);

// Each path's display text with a copy of its message.
std::vector<std::pair<std::string, std::string>> display_strings(
    const std::vector<std::pair<std::filesystem::path, std::string>>& entries);

}  // namespace ovik
