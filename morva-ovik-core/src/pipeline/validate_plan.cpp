/*
 * Checks a plan's targets against the file system and against each other. validate_plan looks at
 * each target first, then hands the results to plan_problems, which compares them in one pass. The
 * CheckedTarget entries only point at the operations' paths, so the operations must outlive the
 * check.
 */
#include "pipeline/validate_plan.hpp"

#include <sys/stat.h>

#include <unordered_map>

#include <fmt/format.h>

#include "pipeline/path_text.hpp"

namespace ovik {

std::vector<std::string> validate_plan(const std::vector<RenameOp>& operations) {
    std::vector<CheckedTarget> checked;
    checked.reserve(operations.size());
    for (const RenameOp& op : operations) checked.push_back(CheckedTarget{&op.file.path, &op.target, target_presence(op.target)});
    return plan_problems(checked);
}

TargetPresence target_presence(const std::filesystem::path& target) {
    struct stat info {};
    // Any failure of lstat gives Absent, not only a missing file.
    if (::lstat(target.c_str(), &info) != 0) return TargetPresence::Absent;
    return S_ISLNK(info.st_mode) ? TargetPresence::Link : TargetPresence::Present;
}

std::vector<std::string> plan_problems(std::span<const CheckedTarget> operations, std::vector<std::size_t>* sharing) {
    std::vector<std::string> problems;
    // The plan's own target paths, compared as paths; none is copied.
    struct Hash {
        // Must agree with Equal: paths that same_path calls equal need equal hashes, or a repeat
        // could go unnoticed.
        std::size_t operator()(const std::filesystem::path* path) const { return SamePathHash{}(*path); }
    };
    struct Equal {
        bool operator()(const std::filesystem::path* a, const std::filesystem::path* b) const {
            return same_path(*a, *b);
        }
    };
    // Each target's count; a map's entries stay where they are, so each operation keeps its own.
    std::unordered_map<const std::filesystem::path*, std::size_t, Hash, Equal> uses;
    uses.reserve(operations.size());
    std::vector<const std::size_t*> counted;
    if (sharing != nullptr) counted.reserve(operations.size());
    for (const CheckedTarget& op : operations) {
        if (op.seen != TargetPresence::Absent && !same_path(*op.target, *op.source)) {
            problems.push_back(fmt::format("target exists: {}", display_path(*op.target)));
        }
        std::size_t& count = uses[op.target];
        // The first use brings the count to 1 and passes; with targets A, B, A only the third
        // operation is reported.
        if (++count > 1) problems.push_back(fmt::format("duplicate target: {}", display_path(*op.target)));
        if (sharing != nullptr) counted.push_back(&count);
    }
    if (sharing != nullptr) {
        sharing->clear();
        sharing->reserve(counted.size());
        // Read only after the loop, since a later operation can still raise an earlier one's
        // count: A, B, A gives 2, 1, 2.
        for (const std::size_t* count : counted) sharing->push_back(*count);
    }
    return problems;
}

}  // namespace ovik
