#pragma once

// What an undo brought back, what failed, and what it left and why, summed up for the job's message:
// nothing left is ever silent. The message names each folder the undo could not change and what to
// do (or why no one can allow it), counts the files whose folders lie behind a link or "..", names a
// copy kept for want of proof that Ovik made it, counts the files found already back, names each
// older history file that could not be removed and each history that could not be saved, and each
// folder where nothing was undone because its history changed after the dialog showed it or because
// the project memory could not be written.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "rollback/undo.hpp"
#include "state/dialog_records.hpp"

namespace ovik {

class RollbackTally {
public:
    // Counts the outcomes of undoing the history of `history_folder`; `shown` are the folders outside
    // it that the rollback dialog showed (those it showed as not allowable are told with its reason).
    void add(const std::vector<RollbackOutcome>& outcomes, const std::filesystem::path& history_folder,
             const std::vector<OutsideFolder>& shown = {});
    void add_failure() { ++failed_; }
    // Nothing was undone in the folder: its history was no longer what the dialog showed.
    void add_changed(const std::filesystem::path& history_folder) { changed_.push_back(history_folder); }
    // Nothing was undone in the folder: the records the dialog relied on could not be noted as spent.
    void add_records_unused(const std::filesystem::path& history_folder, std::string why);

    std::uint64_t restored() const { return restored_; }
    std::uint64_t failed() const { return failed_; }
    const std::string* first_error() const { return first_error_.empty() ? nullptr : &first_error_; }

    // "Rollback complete: {} restored, {} failed", followed by what was left where (left_note).
    std::string complete_message() const;
    // In the order met, each part beginning with " — ":
    // - "{} file(s) were already back at their original names", when some were: an earlier undo
    //   brought them back and could not save the history, or was stopped;
    // - for each folder the undo could not change, one of:
    //   "{} file(s) left: {} is not a folder this rollback may change; drop {} again and allow it in
    //   the rollback dialog";
    //   "{} file(s) left: {} was moved, made anew or swapped since Ovik recorded or showed it; drop {}
    //   again to allow it as it is now in the rollback dialog";
    //   "{} file(s) left: {} does not exist";
    //   "{} file(s) left: {} cannot be allowed: {}" (the dialog's reason);
    // - "{} file(s) left: their folders are reached through a link or \"..\", which a rollback never
    //   follows";
    // - "{} copy(ies) kept, {} among them: Ovik has no record of making them; delete them yourself if
    //   they are copies";
    // - "{} copy(ies) kept, {} among them: Ovik's record of making them was used by an earlier rollback
    //   (one that did not finish, or whose history was changed since); delete them yourself if they
    //   are copies";
    // - each older history file kept, each undo that relied on no record, and each history that
    //   could not be saved after its undo, as the undo said it;
    // - for each folder whose history changed: "nothing was undone in {}: its rollback history
    //   changed after the dialog showed it";
    // - for each folder whose records could not be noted: "nothing was undone in {}: {}; the rollback
    //   dialog now asks for every folder those runs would change".
    // Empty when nothing was left so.
    std::string left_note() const;

private:
    enum class Why { Outside, Replaced, Missing, NotAllowable };
    struct Left {
        std::filesystem::path history_folder;
        std::filesystem::path outside;
        Why why = Why::Outside;
        std::string reason;  // the dialog's, for a folder it showed as not allowable
        std::uint64_t files = 0;
    };
    std::uint64_t restored_ = 0;
    std::uint64_t failed_ = 0;
    std::uint64_t through_links_ = 0;
    std::uint64_t already_back_ = 0;
    // Copies kept for one reason: how many, and the first, which the message names.
    struct KeptCopies {
        std::uint64_t count = 0;
        std::filesystem::path first;
        void add(const std::filesystem::path& copy) {
            if (count++ == 0) first = copy;
        }
    };
    KeptCopies unrecorded_copies_;  // Ovik has no record of them
    KeptCopies spent_copies_;       // their record was used by an earlier undo
    std::string first_error_;
    std::vector<Left> left_;
    std::vector<std::string> notes_;
    std::vector<std::filesystem::path> changed_;
    std::vector<std::pair<std::filesystem::path, std::string>> records_unused_;
};

}  // namespace ovik
