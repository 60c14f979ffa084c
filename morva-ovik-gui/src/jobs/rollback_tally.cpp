/*
 * Sorts the outcomes of one or more undos into counters and lists, then turns them into the text
 * that ends a rollback job's message. The jobs call add once for each history they undid, so
 * everything accumulates across folders, and read the totals and the text only after the last one.
 * Building the text changes nothing in the tally, so it can be asked for repeatedly.
 */
#include "jobs/rollback_tally.hpp"

#include <algorithm>
#include <string_view>

#include <fmt/format.h>

#include "pipeline/path_text.hpp"
#include "rollback/rollback_points.hpp"

namespace ovik {

// The order of the tests decides what is counted: notes about the whole undo and files already
// back leave through continue before the error test, so they raise neither restored nor failed.
// Without `shown`, as in the card's own rollback, no folder can end up as NotAllowable.
void RollbackTally::add(const std::vector<RollbackOutcome>& outcomes, const std::filesystem::path& history_folder,
                        const std::vector<OutsideFolder>& shown) {
    for (const RollbackOutcome& outcome : outcomes) {
        if (outcome.left == LeftBecause::RunFileKept || outcome.left == LeftBecause::RecordsUnused ||
            outcome.left == LeftBecause::HistoryNotSaved) {
            // Not a file of the undo's: what the folder's undo as a whole left, and what to do.
            if (outcome.error) notes_.push_back(*outcome.error);
            continue;
        }
        if (outcome.left == LeftBecause::AlreadyBack) {
            ++already_back_;
            continue;
        }
        if (!outcome.error) {
            ++restored_;
            continue;
        }
        // From here the outcome is a failure, and the counters and lists below only explain it. A
        // file left in an outside folder therefore counts in failed_ and again in that folder's
        // entry.
        ++failed_;
        // An empty string stands for "no error yet", which first_error() reports as null.
        if (first_error_.empty()) first_error_ = *outcome.error;
        if (outcome.left == LeftBecause::ThroughLink) ++through_links_;
        if (outcome.left == LeftBecause::CopyNotProven) unrecorded_copies_.add(outcome.entry.new_path.path());
        if (outcome.left == LeftBecause::CopyRecordSpent) spent_copies_.add(outcome.entry.new_path.path());
        if (!outcome.outside) continue;
        // The entry starts at 1 file, its own, so a new one is pushed without further counting.
        Left left{history_folder, *outcome.outside, Why::Outside, {}, 1};
        if (outcome.left == LeftBecause::FolderReplaced) left.why = Why::Replaced;
        if (outcome.left == LeftBecause::FolderMissing) left.why = Why::Missing;
        // A folder the dialog showed as one no one may allow is told as the dialog told it, never as
        // one to allow.
        const auto refused = std::ranges::find_if(
            shown, [&](const OutsideFolder& o) { return o.refused && o.folder == *outcome.outside; });
        // Placed after the Replaced and Missing choices so that it overrides them.
        if (refused != shown.end()) {
            left.why = Why::NotAllowable;
            left.reason = std::string(not_allowable_text(*refused->refused));
        }
        // Needs the final reason, since entries merge only when history folder, outside folder and
        // reason all agree. Three files left in one outside folder for one reason give one entry:
        // the first pushes it with 1, the next two raise it to 3.
        const auto known = std::ranges::find_if(left_, [&](const Left& l) {
            return l.history_folder == history_folder && l.outside == left.outside && l.why == left.why;
        });
        if (known != left_.end()) ++known->files;
        else left_.push_back(std::move(left));
    }
}

// Leaves both counters alone, so a rescan job in which nothing else happened still reports that
// names were kept, with this note after it.
void RollbackTally::add_records_unused(const std::filesystem::path& history_folder, std::string why) {
    records_unused_.emplace_back(history_folder, std::move(why));
}

// With 5 files restored and 2 left in one outside folder, the text starts "5 restored, 2 failed"
// and the note then tells of the same 2 files, not of 2 more.
std::string RollbackTally::complete_message() const {
    return fmt::format("Rollback complete: {} restored, {} failed", restored_, failed_) + left_note();
}

std::string RollbackTally::left_note() const {
    std::string note;
    if (already_back_ > 0) {
        note += fmt::format(" — {} file(s) were already back at their original names", already_back_);
    }
    for (const Left& left : left_) {
        const std::string outside = display_path(left.outside);
        switch (left.why) {
            case Why::Outside:
                note += fmt::format(" — {} file(s) left: {} is not a folder this rollback may change; drop {} again "
                                    "and allow it in the rollback dialog",
                                    left.files, outside, display_path(left.history_folder));
                break;
            case Why::Replaced:
                note += fmt::format(" — {} file(s) left: {} was moved, made anew or swapped since Ovik recorded or "
                                    "showed it; drop {} again to allow it as it is now in the rollback dialog",
                                    left.files, outside, display_path(left.history_folder));
                break;
            case Why::Missing: note += fmt::format(" — {} file(s) left: {} does not exist", left.files, outside); break;
            case Why::NotAllowable:
                note += fmt::format(" — {} file(s) left: {} cannot be allowed: {}", left.files, outside, left.reason);
                break;
        }
    }
    if (through_links_ > 0) {
        note += fmt::format(" — {} file(s) left: their folders are reached through a link or \"..\", which a rollback "
                            "never follows",
                            through_links_);
    }
    const auto copies_note = [&](const KeptCopies& kept, std::string_view why) {
        // With no copies, `first` is still an empty path and there is nothing to name.
        if (kept.count == 0) return;
        note += fmt::format(" — {} copy(ies) kept, {} among them: {}; delete them yourself if they are copies",
                            kept.count, display_path(kept.first), why);
    };
    copies_note(unrecorded_copies_, "Ovik has no record of making them");
    copies_note(spent_copies_, "Ovik's record of making them was used by an earlier rollback (one that did not "
                               "finish, or whose history was changed since)");
    for (const std::string& text : notes_) note += " — " + text;
    for (const auto& folder : changed_) {
        note += fmt::format(" — nothing was undone in {}: its rollback history changed after the dialog showed it",
                            display_path(folder));
    }
    for (const auto& [folder, why] : records_unused_) {
        note += fmt::format(" — nothing was undone in {}: {}; the rollback dialog now asks for every folder those "
                            "runs would change",
                            display_path(folder), why);
    }
    return note;
}

}  // namespace ovik
