#pragma once

// What an undo brought back, what failed, and what it left and why, summed up for the job's message:
// nothing left is ever silent. The message names each folder the undo could not change and what to
// do, counts the files whose folders lie behind a link or "..", the copies kept for want of proof
// that Ovik made them, names each older history file that could not be removed, and each folder
// where nothing was undone because its history changed after the dialog showed it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "rollback/undo.hpp"

namespace ovik {

class RollbackTally {
public:
    // Counts the outcomes of undoing the history of `history_folder`.
    void add(const std::vector<RollbackOutcome>& outcomes, const std::filesystem::path& history_folder);
    void add_failure() { ++failed_; }
    // Nothing was undone in the folder: its history was no longer what the dialog showed.
    void add_changed(const std::filesystem::path& history_folder) { changed_.push_back(history_folder); }

    std::uint64_t restored() const { return restored_; }
    std::uint64_t failed() const { return failed_; }
    const std::string* first_error() const { return first_error_.empty() ? nullptr : &first_error_; }

    // "Rollback complete: {} restored, {} failed", followed by what was left where (left_note).
    std::string complete_message() const;
    // In the order met, each part beginning with " — ":
    // - for each folder the undo could not change: "{} file(s) left: {} is not a folder this rollback
    //   may change; drop {} again and allow it in the rollback dialog";
    // - "{} file(s) left: their folders are reached through a link or \"..\", which a rollback never
    //   follows";
    // - "{} copy(ies) kept: Ovik has no record of making them and their originals belong to another
    //   user; delete them yourself if they are copies";
    // - each older history file kept, as the undo said it;
    // - for each folder whose history changed: "nothing was undone in {}: its rollback history
    //   changed after the dialog showed it".
    // Empty when nothing was left so.
    std::string left_note() const;

private:
    struct Left {
        std::filesystem::path history_folder;
        std::filesystem::path outside;
        std::uint64_t files = 0;
    };
    std::uint64_t restored_ = 0;
    std::uint64_t failed_ = 0;
    std::uint64_t through_links_ = 0;
    std::uint64_t copies_kept_ = 0;
    std::string first_error_;
    std::vector<Left> left_;
    std::vector<std::string> notes_;
    std::vector<std::filesystem::path> changed_;
};

}  // namespace ovik
