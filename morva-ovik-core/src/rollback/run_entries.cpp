#include "rollback/run_entries.hpp"

#include <sys/stat.h>

#include <algorithm>

#include <fmt/format.h>

#include "pipeline/path_text.hpp"

namespace ovik {
namespace {

bool exists_on_disk(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

void mark_entry(RollbackRecord& record, const std::filesystem::path& before, const std::filesystem::path& after,
                const std::optional<std::string>& error) {
    for (RollbackEntry& entry : record.entries) {
        if (same_path(entry.original_path, before) && same_path(entry.new_path, after)) {
            entry.status = error ? RollbackStatus::Failed : RollbackStatus::Done;
            entry.error = error;
            return;
        }
    }
}

std::size_t count_entries(const RollbackRecord& record, RollbackStatus status) {
    return static_cast<std::size_t>(std::count_if(record.entries.begin(), record.entries.end(),
                                                  [&](const RollbackEntry& e) { return e.status == status; }));
}

std::vector<std::string> verify_run(const RollbackRecord& record) {
    std::vector<std::string> problems;
    const bool copy = record.operation == "copy";
    for (const RollbackEntry& entry : record.entries) {
        if (entry.status == RollbackStatus::Planned) {
            problems.push_back(
                fmt::format("{} was never processed (still Planned)", display_path(entry.original_path)));
        } else if (entry.status == RollbackStatus::Done) {
            if (!exists_on_disk(entry.new_path)) {
                problems.push_back(fmt::format("{} marked Done but {} does not exist",
                                               display_path(entry.original_path), display_path(entry.new_path)));
            }
            // A file that kept its name is its own original.
            if (!copy && !same_path(entry.original_path, entry.new_path) && exists_on_disk(entry.original_path)) {
                problems.push_back(fmt::format("{} marked Done but original {} still exists",
                                               display_path(entry.new_path), display_path(entry.original_path)));
            }
        }
    }
    return problems;
}

}  // namespace ovik
