#include "jobs/rollback_tally.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "pipeline/path_text.hpp"

namespace ovik {

void RollbackTally::add(const std::vector<RollbackOutcome>& outcomes, const std::filesystem::path& history_folder) {
    for (const RollbackOutcome& outcome : outcomes) {
        if (outcome.left == LeftBecause::RunFileKept) {
            // Not a file of the undo's: the folder's history is whole, and this says what to do.
            if (outcome.error) notes_.push_back(*outcome.error);
            continue;
        }
        if (!outcome.error) {
            ++restored_;
            continue;
        }
        ++failed_;
        if (first_error_.empty()) first_error_ = *outcome.error;
        if (outcome.left == LeftBecause::ThroughLink) ++through_links_;
        if (outcome.left == LeftBecause::CopyNotProven) ++copies_kept_;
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
    if (through_links_ > 0) {
        note += fmt::format(" — {} file(s) left: their folders are reached through a link or \"..\", which a rollback "
                            "never follows",
                            through_links_);
    }
    if (copies_kept_ > 0) {
        note += fmt::format(" — {} copy(ies) kept: Ovik has no record of making them and their originals belong to "
                            "another user; delete them yourself if they are copies",
                            copies_kept_);
    }
    for (const std::string& text : notes_) note += " — " + text;
    for (const auto& folder : changed_) {
        note += fmt::format(" — nothing was undone in {}: its rollback history changed after the dialog showed it",
                            display_path(folder));
    }
    return note;
}

}  // namespace ovik
