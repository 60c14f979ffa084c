#pragma once

// Texts the columns show for jobs and projects.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "state/job_records.hpp"

namespace ovik {

struct StatusBadge {
    std::string css_class;
    std::string label;
    bool operator==(const StatusBadge&) const = default;
};

StatusBadge job_status_badge(const JobStatus& status);

// The last component of a path as text (invalid Unicode replaced), trailing separators ignored:
// "/media/A001/" gives "A001". Empty when the path has none ("/", "") or ends in "." or "..".
// Every file or folder name the columns show comes from here.
std::string last_component_text(const std::filesystem::path& path);
// The same for a path held as its text (a history's), which is never taken apart into components.
std::string last_component_of_text(std::string_view native);

// The last component of the first folder, as text; "Job" when there is none.
std::string job_title(const std::vector<std::filesystem::path>& folders);

// "Default" for no name and for "_default"; the name otherwise.
std::string project_display_name(const std::optional<std::string>& project);

}  // namespace ovik
