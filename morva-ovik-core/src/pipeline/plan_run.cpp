#include "pipeline/plan_run.hpp"

#include <string>
#include <string_view>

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
    // The files of a package mostly lie in one folder: its path is made once for all of them.
    // Paths that agree up to their last separator have the same parent.
    std::string_view last_folder_text;
    std::optional<std::filesystem::path> last_parent;
    for (const PackageGroup& group : groups) {
        for (const MxfFile& file : group.files) {
            auto new_name = build_new_name(namer, file, group.resolution);
            if (!new_name) return std::unexpected(new_name.error());
            const std::filesystem::path* folder = nullptr;
            if (in_place) {
                const std::string_view text = file.path.native();
                const std::size_t slash = text.rfind('/');
                const std::string_view folder_text =
                    slash == std::string_view::npos || slash + 1 == text.size() ? text : text.substr(0, slash + 1);
                if (!last_parent || folder_text != last_folder_text || folder_text == text) {
                    last_parent = parent_folder(file.path);
                    last_folder_text = folder_text;
                }
                if (!last_parent) {
                    return std::unexpected(
                        CoreError::naming_pattern(fmt::format("No parent folder for {}", display_path(file.path))));
                }
                folder = &*last_parent;
            } else if (destination) {
                folder = &*destination;
            } else {
                return std::unexpected(CoreError::naming_pattern("Destination required unless in-place"));
            }
            // The new name is one component: the namer replaces every "/" and "\". Joined as
            // text, as "/" would join it: a separator unless the folder ends with one.
            if (folder->empty()) {
                targets.emplace_back(std::move(*new_name));
            } else {
                std::string target = folder->native();
                if (target.back() != '/') target += '/';
                target += *new_name;
                targets.emplace_back(std::move(target));
            }
        }
    }
    return targets;
}

CoreResult<std::vector<RenameOp>> plan_run(std::span<const PackageGroup> groups, const Namer& namer,
                                           const std::optional<std::filesystem::path>& destination, bool in_place) {
    auto targets = plan_targets(groups, namer, destination, in_place);
    if (!targets) return std::unexpected(std::move(targets.error()));
    return rename_ops(groups, std::move(*targets));
}

std::vector<RenameOp> rename_ops(std::span<const PackageGroup> groups, std::vector<std::filesystem::path> targets) {
    std::vector<RenameOp> plan;
    plan.reserve(targets.size());
    auto target = targets.begin();
    for (const PackageGroup& group : groups) {
        for (const MxfFile& file : group.files) plan.push_back(RenameOp{file, std::move(*target++)});
    }
    return plan;
}

}  // namespace ovik
