#pragma once

// What an undo brought back, what failed, and what it left because the file lay in a folder it was
// not allowed to change: the last is never silent, the message names the folder and what to do.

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

    std::uint64_t restored() const { return restored_; }
    std::uint64_t failed() const { return failed_; }
    const std::string* first_error() const { return first_error_.empty() ? nullptr : &first_error_; }

    // "Rollback complete: {} restored, {} failed", followed by what was left where (left_note).
    std::string complete_message() const;
    // For each folder the undo could not change, in the order met: " — {} file(s) left: {} is not a
    // folder this rollback may change; drop {} again and allow it in the rollback dialog". Empty when
    // nothing was left so.
    std::string left_note() const;

private:
    struct Left {
        std::filesystem::path history_folder;
        std::filesystem::path outside;
        std::uint64_t files = 0;
    };
    std::uint64_t restored_ = 0;
    std::uint64_t failed_ = 0;
    std::string first_error_;
    std::vector<Left> left_;
};

}  // namespace ovik
