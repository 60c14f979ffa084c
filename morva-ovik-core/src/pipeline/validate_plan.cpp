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
    for (const RenameOp& op : operations) {
        // lstat, so that a link at the target counts even when it leads nowhere: the operation would
        // refuse it anyway.
        struct stat info {};
        const bool exists = ::lstat(op.target.c_str(), &info) == 0;
        presence.push_back(!exists                    ? TargetPresence::Absent
                           : S_ISLNK(info.st_mode)    ? TargetPresence::Link
                                                      : TargetPresence::Present);
        if (exists && !same_path(op.target, op.file.path)) {
            problems.push_back(fmt::format("target exists: {}", display_path(op.target)));
        }
        if (!seen.insert(&op.target).second) {
            problems.push_back(fmt::format("duplicate target: {}", display_path(op.target)));
        }
    }
    return problems;
}

}  // namespace ovik
