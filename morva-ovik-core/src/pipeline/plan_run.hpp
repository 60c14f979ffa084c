#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "core_error.hpp"
#include "naming/grouping.hpp"
#include "naming/namer.hpp"
#include "pipeline/rename_op.hpp"

namespace ovik {

// One RenameOp per file of every group, in group order and file order: the file's new name placed
// beside the file (in place; any destination is ignored) or in the destination. The first failure
// ends the plan: a naming failure, "No parent folder for {}" or "Destination required unless
// in-place" (both NamingPattern errors).
CoreResult<std::vector<RenameOp>> plan_run(std::span<const PackageGroup> groups, const Namer& namer,
                                           const std::optional<std::filesystem::path>& destination, bool in_place);

// plan_run's targets alone, in the same order and with the same failures, for callers that have
// the files at hand: a plan of ten thousand files then copies no file record.
CoreResult<std::vector<std::filesystem::path>> plan_targets(std::span<const PackageGroup> groups, const Namer& namer,
                                                            const std::optional<std::filesystem::path>& destination,
                                                            bool in_place);

// The RenameOps of the groups' files and their targets, one target per file in plan_targets'
// order: what plan_run returns, for callers that planned the targets themselves.
std::vector<RenameOp> rename_ops(std::span<const PackageGroup> groups, std::vector<std::filesystem::path> targets);

}  // namespace ovik
