#include "state/display.hpp"

#include <fmt/format.h>

#include "pipeline/path_text.hpp"

namespace ovik {
namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

}  // namespace

StatusBadge job_status_badge(const JobStatus& status) {
    using namespace job_status;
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

std::string job_title(const std::vector<std::filesystem::path>& folders) {
    if (folders.empty()) return "Job";
    // A trailing separator names the folder before it: "/media/1/" is the folder "1".
    auto folder = folders.front();
    if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
    const auto name = folder.filename();
    if (name.empty() || name == "." || name == "..") return "Job";
    return display_path(name);
}

std::string project_display_name(const std::optional<std::string>& project) {
    if (!project || *project == "_default") return "Default";
    return *project;
}

}  // namespace ovik
