#pragma once

#include <string>
#include <vector>

#include "pipeline/rename_op.hpp"

namespace ovik {

// Lists the plan's problems in operation order: "target exists: {}" for a target that is already
// there (unless it is the operation's own source) and "duplicate target: {}" for every repeat of an
// earlier target. Reads the file system at the time of the call; changes nothing.
std::vector<std::string> validate_plan(const std::vector<RenameOp>& operations);

// What validate_plan saw at each operation's target, in operation order.
enum class TargetPresence : unsigned char { Absent, Present, Link };

// validate_plan that also gives what it saw at each target, so a caller needs no second look.
std::vector<std::string> validate_plan(const std::vector<RenameOp>& operations, std::vector<TargetPresence>& presence);

}  // namespace ovik
