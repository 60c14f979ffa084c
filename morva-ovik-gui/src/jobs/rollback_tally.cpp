#include "jobs/rollback_tally.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "pipeline/path_text.hpp"

namespace ovik {

void RollbackTally::add(const std::vector<RollbackOutcome>& outcomes, const std::filesystem::path& history_folder) {
    for (const RollbackOutcome& outcome : outcomes) {
        if (!outcome.error) {
            ++restored_;
            continue;
        }
        ++failed_;
        if (first_error_.empty()) first_error_ = *outcome.error;
        if (!outcome.outside) continue;
        const auto known = std::ranges::find_if(left_, [&](const Left& left) {
            return left.history_folder == history_folder && left.outside == *outcome.outside;
        });
        if (known != left_.end()) ++known->files;
        else left_.push_back(Left{history_folder, *outcome.outside, 1});
    }
}

std::string RollbackTally::complete_message() const {
    return fmt::format("Rollback complete: {} restored, {} failed", restored_, failed_) + left_note();
}

std::string RollbackTally::left_note() const {
    std::string note;
    for (const Left& left : left_) {
        note += fmt::format(" — {} file(s) left: {} is not a folder this rollback may change; drop {} again and allow "
                            "it in the rollback dialog",
                            left.files, display_path(left.outside), display_path(left.history_folder));
    }
    return note;
}

}  // namespace ovik
