#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "pipeline/rename_op.hpp"

namespace ovik {

// Lists the plan's problems in operation order: "target exists: {}" for a target that is already
// there (unless it is the operation's own source) and "duplicate target: {}" for every repeat of an
// earlier target. Reads the file system at the time of the call; changes nothing.
std::vector<std::string> validate_plan(const std::vector<RenameOp>& operations);

// What is at a target (target_presence).
enum class TargetPresence : unsigned char { Absent, Present, Link };

// What is at the target now, the link itself and not its end: a link counts even when it leads
// nowhere, since the operation would refuse it anyway.
TargetPresence target_presence(const std::filesystem::path& target);

// One operation as the plan check sees it: where its file is, where it goes and what is there.
struct CheckedTarget {
    const std::filesystem::path* source = nullptr;
    const std::filesystem::path* target = nullptr;
    TargetPresence seen = TargetPresence::Absent;
};

// validate_plan's problems from targets already looked at (target_presence), so that the looks
// can be shared out among threads while the problems keep the operations' order. With `sharing`,
// it also gives for each operation how many operations of the plan have its target (itself
// included), from the same comparison of paths.
std::vector<std::string> plan_problems(std::span<const CheckedTarget> operations,
                                       std::vector<std::size_t>* sharing = nullptr);

}  // namespace ovik
