#include "pipeline/plan_run.hpp"

#include <fmt/format.h>

#include "pipeline/path_text.hpp"

namespace ovik {
namespace {

// The folder a file lies in; nothing for an empty path or a root. A bare name lies in the current
// folder, given as the empty path so that the target stays a bare name too.
std::optional<std::filesystem::path> parent_folder(const std::filesystem::path& path) {
    if (path.empty() || (path.has_root_path() && path.relative_path().empty())) return std::nullopt;
    return path.parent_path();
}

}  // namespace

CoreResult<std::vector<std::filesystem::path>> plan_targets(std::span<const PackageGroup> groups, const Namer& namer,
                                                            const std::optional<std::filesystem::path>& destination,
                                                            bool in_place) {
    std::vector<std::filesystem::path> targets;
    std::size_t files = 0;
    for (const PackageGroup& group : groups) files += group.files.size();
    targets.reserve(files);
    for (const PackageGroup& group : groups) {
        for (const MxfFile& file : group.files) {
            auto new_name = build_new_name(namer, file, group.resolution);
            if (!new_name) return std::unexpected(new_name.error());
            std::filesystem::path folder;
            if (in_place) {
                auto parent = parent_folder(file.path);
                if (!parent) {
                    return std::unexpected(
                        CoreError::naming_pattern(fmt::format("No parent folder for {}", display_path(file.path))));
                }
                folder = std::move(*parent);
            } else if (destination) {
                folder = *destination;
            } else {
                return std::unexpected(CoreError::naming_pattern("Destination required unless in-place"));
            }
            // The new name is one component: the namer replaces every "/" and "\".
            targets.push_back(folder.empty() ? std::filesystem::path(std::move(*new_name)) : folder / *new_name);
        }
    }
    return targets;
}

CoreResult<std::vector<RenameOp>> plan_run(std::span<const PackageGroup> groups, const Namer& namer,
                                           const std::optional<std::filesystem::path>& destination, bool in_place) {
    auto targets = plan_targets(groups, namer, destination, in_place);
    if (!targets) return std::unexpected(std::move(targets.error()));
    std::vector<RenameOp> plan;
    plan.reserve(targets->size());
    auto target = targets->begin();
    for (const PackageGroup& group : groups) {
        for (const MxfFile& file : group.files) plan.push_back(RenameOp{file, std::move(*target++)});
    }
    return plan;
}

}  // namespace ovik
