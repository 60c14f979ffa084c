#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "pipeline/run_operation.hpp"
#include "posix/folder_places.hpp"

namespace ovik {

// The failure of one copy or move: the platform's message, or "Invalid operation: {}".
struct OperationError {
    std::string text;

    bool operator==(const OperationError&) const = default;
};

// The text of a copy or move that failed with the errno value `error`: the platform's message, which
// callers look for at its start. A move to another file system (EXDEV) goes on to say what to do: a
// move renames each file where it lies, so it fails that way for every file of the run, and the user
// would otherwise read a system term with no way forward.
std::string operation_failure_text(int error, RunOperation operation);

// Copies or moves one file; an operation that arrived as unknown text fails with
// "Invalid operation: {}" holding that text. Neither ever replaces a file that exists at the
// target: that file fails with the platform's message. A copy is written under a hidden name and
// named only when whole, so a copy that fails or is cut off never leaves a partial file under the
// target's name. A target that is the same path as the source is done without touching anything.
std::expected<void, OperationError> apply_operation(const std::filesystem::path& source,
                                                    const std::filesystem::path& target,
                                                    const TextChoice<RunOperation>& operation);

// The same within a run, which reaches each file through the folders it holds (folder_places.hpp): a
// source or target is named in its folder, found once beneath the run folder or a folder of the job
// without a link or "..", never through its whole path again, so a folder swapped for a link
// meanwhile leads nowhere else. A file whose folder cannot be reached that way fails, saying why.
std::expected<void, OperationError> apply_operation(FolderPlaces& places, const std::filesystem::path& source,
                                                    const std::filesystem::path& target,
                                                    const TextChoice<RunOperation>& operation);

}  // namespace ovik
