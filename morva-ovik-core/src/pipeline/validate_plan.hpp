#pragma once

#include <string>
#include <vector>

#include "pipeline/rename_op.hpp"

namespace ovik {

// Lists the plan's problems in operation order: "target exists: {}" for a target that is already
// there (unless it is the operation's own source) and "duplicate target: {}" for every repeat of an
// earlier target. Reads the file system at the time of the call; changes nothing.
std::vector<std::string> validate_plan(const std::vector<RenameOp>& operations);

}  // namespace ovik
