#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "pipeline/run_operation.hpp"
#include "posix/folder_walk.hpp"

namespace ovik {

// The failure of one copy or move: the platform's message, or "Invalid operation: {}".
struct OperationError {
    std::string text;

    bool operator==(const OperationError&) const = default;
};

// Copies or moves one file; an operation that arrived as unknown text fails with
// "Invalid operation: {}" holding that text. Neither ever replaces a file that exists at the
// target: that file fails with the platform's message. A copy is written under a hidden name and
// named only when whole, so a copy that fails or is cut off never leaves a partial file under the
// target's name. A target that is the same path as the source is done without touching anything.
std::expected<void, OperationError> apply_operation(const std::filesystem::path& source,
                                                    const std::filesystem::path& target,
                                                    const TextChoice<RunOperation>& operation);

// The same within a run that holds its run folder open: a source or target whose path is written
// below that folder (written_below) is reached from the held descriptor, never through its text
// again, so a run folder swapped for a link meanwhile leads nowhere else; a path written elsewhere is
// taken as it is. A place below the held folder that cannot be reached (a link on the way) fails the
// file with the platform's message.
std::expected<void, OperationError> apply_operation(const OpenedFolder& run_folder, const std::filesystem::path& source,
                                                    const std::filesystem::path& target,
                                                    const TextChoice<RunOperation>& operation);

}  // namespace ovik
