/*
 * Turns job states, folder paths and project names into the short texts that the columns print.
 * The path functions share one routine that works on plain characters, and job_title adds a
 * fallback word when that routine yields nothing. Nothing here touches the disk or keeps state.
 */
#include "state/display.hpp"

#include <fmt/format.h>

#include "pipeline/path_text.hpp"
#include "state/app_state.hpp"
#include "variant_support/overloaded.hpp"

namespace ovik {
namespace {

using variant_support::Overloaded;

}  // namespace

StatusBadge job_status_badge(const JobStatus& status) {
    using namespace job_status;
    // std::visit needs a match for each alternative of JobStatus, so a new status does not compile
    // until it has a lambda here. RollbackFileFound shares the "analyzing" class and differs only
    // in its label; the reason held in Failed is not part of the badge.
    return std::visit(
        Overloaded{
            [](const Analyzing& s) { return StatusBadge{"analyzing", fmt::format("Analyzing {}/{}", s.done, s.total)}; },
            [](const Ready&) { return StatusBadge{"ready", "Ready"}; },
            [](const Processing& s) {
                return StatusBadge{"processing", fmt::format("Processing {}/{}", s.done, s.total)};
            },
            [](const Done&) { return StatusBadge{"done", "Done"}; },
            [](const RolledBack&) { return StatusBadge{"rolledback", "Rolled back"}; },
            [](const RollbackFileFound&) { return StatusBadge{"analyzing", "Rollback file found"}; },
            [](const Failed&) { return StatusBadge{"failed", "Failed"}; },
        },
        status);
}

// native() keeps trailing separators, which the text routine strips; path::filename() would give
// an empty name for "/media/1/".
std::string last_component_text(const std::filesystem::path& path) { return last_component_of_text(path.native()); }

std::string last_component_of_text(std::string_view native) {
    // Trailing separators name the folder before them: "/media/1//" is the folder "1".
    std::size_t end = native.size();
    while (end > 0 && native[end - 1] == '/') --end;
    // For "/media/A001/" the loop leaves end at 11, the search from index 10 finds the separator
    // at 6, and the name is the 4 characters from index 7, "A001".
    const std::size_t start = native.rfind('/', end == 0 ? 0 : end - 1);
    // A path of separators alone has end 0. Starting at 0 keeps the length at 0; start + 1 would
    // make end - begin wrap round to a huge count.
    const std::size_t begin = (start == std::string::npos || end == 0) ? 0 : start + 1;
    const std::string_view name = std::string_view(native).substr(begin, end - begin);
    if (name.empty() || name == "." || name == "..") return {};
    return lossy_utf8(name);
}

std::string job_title(const std::vector<std::filesystem::path>& folders) {
    if (folders.empty()) return "Job";
    auto name = last_component_text(folders.front());
    return name.empty() ? std::string("Job") : name;
}

std::string project_display_name(const std::optional<std::string>& project) {
    if (!project || *project == "_default") return "Default";
    return *project;
}

}  // namespace ovik
