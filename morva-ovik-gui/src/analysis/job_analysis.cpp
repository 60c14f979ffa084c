#include "analysis/job_analysis.hpp"

#include <fmt/format.h>

#include "pipeline/path_text.hpp"
#include "pipeline/validate_plan.hpp"
#include "plan/rename_plan.hpp"

namespace ovik {

JobAnalysis analyze_job(const ScanOutput& scan, const WorkingSettings& settings, const SlashChoices& slash_choices,
                        bool check_targets) {
    JobAnalysis analysis;
    for (const auto& failure : scan.failures) {
        analysis.failures.push_back(fmt::format("{}: {}", display_path(failure.path), failure.message));
    }
    const auto groups = group_files(scan.files, kResolutionThresholdMbps);
    auto operations = check_rename_operations(groups, settings, slash_choices);
    if (!operations) {
        analysis.conflicts.push_back(operations.error());
        return analysis;
    }
    if (check_targets) analysis.conflicts = validate_plan(*operations);
    std::size_t index = 0;
    for (const auto& group : groups) {
        PackageGroupView view{group.name, std::string(resolution_text(group.resolution)), {}};
        for (std::size_t i = 0; i < group.files.size(); ++i, ++index) {
            if (index >= operations->size()) continue;
            const auto& op = (*operations)[index];
            view.rows.push_back(RenameRowView{op.file.track.label(), op.file.file_name, display_path(op.target.filename())});
        }
        analysis.groups.push_back(std::move(view));
    }
    return analysis;
}

std::optional<JobAnalysis> selected_job_analysis(const AppState& state) {
    if (!state.selected_job) return std::nullopt;
    const auto* job = find_job(state, *state.selected_job);
    if (job == nullptr || !job->scan) return std::nullopt;
    return analyze_job(*job->scan, state.settings, job->slash_choices, status_is<job_status::Ready>(job->status));
}

}  // namespace ovik
