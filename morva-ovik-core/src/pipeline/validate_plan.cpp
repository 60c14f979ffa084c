#include "pipeline/validate_plan.hpp"

#include <sys/stat.h>

#include <unordered_set>

#include <fmt/format.h>

#include "pipeline/path_text.hpp"

namespace ovik {

std::vector<std::string> validate_plan(const std::vector<RenameOp>& operations) {
    std::vector<TargetPresence> presence;
    return validate_plan(operations, presence);
}

std::vector<std::string> validate_plan(const std::vector<RenameOp>& operations, std::vector<TargetPresence>& presence) {
    presence.clear();
    presence.reserve(operations.size());
    std::vector<CheckedTarget> checked;
    checked.reserve(operations.size());
    for (const RenameOp& op : operations) {
        presence.push_back(target_presence(op.target));
        checked.push_back(CheckedTarget{&op.file.path, &op.target, presence.back()});
    }
    return plan_problems(checked);
}

TargetPresence target_presence(const std::filesystem::path& target) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0) return TargetPresence::Absent;
    return S_ISLNK(info.st_mode) ? TargetPresence::Link : TargetPresence::Present;
}

std::vector<std::string> plan_problems(std::span<const CheckedTarget> operations) {
    std::vector<std::string> problems;
    // The plan's own target paths, compared as paths; none is copied.
    struct Hash {
        std::size_t operator()(const std::filesystem::path* path) const { return SamePathHash{}(*path); }
    };
    struct Equal {
        bool operator()(const std::filesystem::path* a, const std::filesystem::path* b) const {
            return same_path(*a, *b);
        }
    };
    std::unordered_set<const std::filesystem::path*, Hash, Equal> seen;
    seen.reserve(operations.size());
    for (const CheckedTarget& op : operations) {
        if (op.seen != TargetPresence::Absent && !same_path(*op.target, *op.source)) {
            problems.push_back(fmt::format("target exists: {}", display_path(*op.target)));
        }
        if (!seen.insert(op.target).second) {
            problems.push_back(fmt::format("duplicate target: {}", display_path(*op.target)));
        }
    }
    return problems;
}

}  // namespace ovik
