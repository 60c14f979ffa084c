#include "analysis/job_analysis.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "analysis/move_devices.hpp"
#include "analysis/split_work.hpp"
#include "jobs/ordered_reads.hpp"
#include "pipeline/path_text.hpp"
#include "pipeline/validate_plan.hpp"
#include "plan/rename_plan.hpp"
#include "state/display.hpp"

namespace ovik {
namespace {

// Fewer files than this are planned on the calling thread alone: starting threads would cost more.
constexpr std::size_t files_per_part = 1000;

const char* badge_class_of(Resolution resolution) {
    switch (resolution) {
        case Resolution::HiRes: return "hires";
        case Resolution::LoRes: return "lores";
        case Resolution::UnknownRes: break;
    }
    return "unknown";
}

// Something is there (links followed) and it is not the file itself. A target whose metadata
// cannot be read counts as absent. What the plan check saw there spares a second look, except at a
// link, whose end is read now.
bool taken_by_another(const std::filesystem::path& target, const std::filesystem::path& source, TargetPresence seen) {
    if (seen == TargetPresence::Absent) return false;
    if (seen == TargetPresence::Link) {
        struct stat info {};
        if (::stat(target.c_str(), &info) != 0) return false;
    }
    return !same_path(target, source);
}

// `sharing`: how many operations of the plan have this target.
bool row_conflict(const CheckedTarget& op, std::size_t sharing) {
    return sharing >= 2 || taken_by_another(*op.target, *op.source, op.seen);
}

std::optional<std::string> first_video_codec(const PackageGroup& group) {
    auto video = std::find_if(group.files.begin(), group.files.end(),
                              [](const MxfFile& file) { return file.track.kind == TrackKind::Video; });
    if (video == group.files.end()) return std::nullopt;
    return video->metadata.codec;
}

// The first gap of each package name and resolution, so that each group finds its own at once.
using GapIndex = std::map<std::pair<std::string_view, Resolution>, const EssenceGap*>;

GapIndex index_gaps(const std::vector<EssenceGap>& gaps) {
    GapIndex index;
    for (const auto& gap : gaps) index.emplace(std::pair<std::string_view, Resolution>{gap.name, gap.resolution}, &gap);
    return index;
}

std::optional<std::string> essence_warning_of(const PackageGroup& group, const GapIndex& gaps) {
    auto found = gaps.find({group.name, group.resolution});
    if (found == gaps.end()) return std::nullopt;
    return fmt::format("{} of {} essences missing", found->second->missing.size(), found->second->total);
}

}  // namespace

JobAnalysis analyze_job(const ScanOutput& scan, const WorkingSettings& settings, const SlashChoices& slash_choices,
                        bool check_targets) {
    return analyze_grouped(scan, group_scan(scan), settings, slash_choices, check_targets);
}

JobAnalysis analyze_grouped(const ScanOutput& scan, const GroupedScan& grouped, const WorkingSettings& settings,
                            const SlashChoices& slash_choices, bool check_targets) {
    JobAnalysis analysis;
    analysis.failures.reserve(scan.failures.size());
    for (const auto& failure : scan.failures) {
        analysis.failures.push_back(fmt::format("{}: {}", display_path(failure.path), failure.message));
    }
    const auto& groups = grouped.groups;
    // The packages are planned, their targets looked at and their rows built in parts on several
    // threads; the parts keep the packages' order, and the first package that cannot be planned
    // ends the analysis as it would on one thread. The plan holds only the targets: the files are
    // the groups' own.
    const auto parts = split_points(
        groups.size(), [&](std::size_t i) { return groups[i].files.size(); }, reading_threads(), files_per_part);
    struct PlannedPart {
        std::expected<std::vector<std::filesystem::path>, std::string> targets;
        std::vector<CheckedTarget> checked;  // the part's operations: its files, targets and what is there
    };
    std::vector<PlannedPart> planned(parts.size() - 1);
    run_split(parts, [&](std::size_t part, std::size_t first, std::size_t last) {
        auto& out = planned[part];
        out.targets = plan_rename_targets(std::span(groups).subspan(first, last - first), settings, slash_choices);
        if (!out.targets) return;
        out.checked.reserve(out.targets->size());
        auto target = out.targets->begin();
        for (std::size_t g = first; g < last; ++g) {
            for (const auto& file : groups[g].files) {
                out.checked.push_back(CheckedTarget{&file.path, &*target,
                                                    check_targets ? target_presence(*target) : TargetPresence::Absent});
                ++target;
            }
        }
    });
    for (auto& part : planned) {
        if (!part.targets) {
            analysis.conflicts.push_back(std::move(part.targets.error()));
            return analysis;
        }
    }
    // Every operation in plan order.
    std::vector<CheckedTarget> operations;
    operations.reserve(scan.files.size());
    for (const auto& part : planned) operations.insert(operations.end(), part.checked.begin(), part.checked.end());
    std::vector<std::size_t> sharing;
    if (check_targets) analysis.conflicts = plan_problems(operations, &sharing);
    const auto gap_index = index_gaps(grouped.gaps);

    // Where each package's operations begin.
    std::vector<std::size_t> first_op(groups.size() + 1, 0);
    for (std::size_t g = 0; g < groups.size(); ++g) first_op[g + 1] = first_op[g] + groups[g].files.size();
    analysis.groups.resize(groups.size());
    run_split(parts, [&](std::size_t, std::size_t first, std::size_t last) {
        for (std::size_t g = first; g < last; ++g) {
            const auto& group = groups[g];
            PackageGroupView& view = analysis.groups[g];
            view.rows.reserve(group.files.size());
            for (std::size_t index = first_op[g]; index < first_op[g + 1] && index < operations.size(); ++index) {
                const auto& file = group.files[index - first_op[g]];
                const auto& op = operations[index];
                view.rows.push_back(RenameRowView{file.track.label(), file.file_name, last_component_text(*op.target),
                                                  check_targets && row_conflict(op, sharing[index])});
            }
            view.name = group.name;
            view.resolution = std::string(resolution_text(group.resolution));
            view.codec = first_video_codec(group);
            view.essence_warning = essence_warning_of(group, gap_index);
            view.badge_class = badge_class_of(group.resolution);
        }
    });
    return analysis;
}

std::optional<JobAnalysis> selected_job_analysis(const AppState& state) {
    const auto* job = find_selected_job(state);
    if (job == nullptr || !job->scan) return std::nullopt;
    JobAnalysis analysis = analyze_grouped(*job->scan, *grouping_of(*job), state.settings, job->slash_choices,
                                           status_is<job_status::Ready>(job->status));
    analysis.move_warning = move_devices_warning(*job->scan, state.settings);
    return analysis;
}

}  // namespace ovik
