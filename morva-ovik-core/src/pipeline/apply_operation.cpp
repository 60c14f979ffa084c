#include "pipeline/apply_operation.hpp"

#include <fcntl.h>

#include <fmt/format.h>

#include "pipeline/file_transfer.hpp"
#include "pipeline/path_text.hpp"
#include "posix/descriptors.hpp"
#include "posix/system_errors.hpp"

namespace ovik {

namespace {

// A place outside the held folder, taken by its path: the whole path in the working folder's
// terms, except where a copy is written, whose partial file must be made in the target's own folder.
std::expected<PlaceInFolder, int> place_by_path(const std::filesystem::path& path, bool written_to_by_copy) {
    if (!written_to_by_copy) return PlaceInFolder{OwnedFd(), AT_FDCWD, path.native()};
    OwnedFd folder(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.is_open()) return std::unexpected(errno);
    const int at = folder.get();
    return PlaceInFolder{std::move(folder), at, path.filename().native()};
}

// Carries out the operation between the two places.
std::expected<void, OperationError> apply_between(std::expected<PlaceInFolder, int> from,
                                                  std::expected<PlaceInFolder, int> to, bool copy) {
    if (!from) return std::unexpected(OperationError{errno_text(from.error())});
    if (!to) return std::unexpected(OperationError{errno_text(to.error())});
    const int error = copy ? copy_no_replace_at(from->folder, from->name.c_str(), to->folder, to->name.c_str())
                           : move_no_replace_at(from->folder, from->name.c_str(), to->folder, to->name.c_str());
    if (error != 0) return std::unexpected(OperationError{errno_text(error)});
    return {};
}

// A name below the held run folder is reached from it; one elsewhere by its path.
std::expected<PlaceInFolder, int> place_in(const OpenedFolder& run_folder, const std::filesystem::path& path,
                                           bool written_to_by_copy) {
    if (written_below(run_folder, path)) return reach_below(run_folder, path);
    return place_by_path(path, written_to_by_copy);
}

}  // namespace

std::expected<void, OperationError> apply_operation(const std::filesystem::path& source,
                                                    const std::filesystem::path& target,
                                                    const TextChoice<RunOperation>& operation) {
    if (!operation) return std::unexpected(OperationError{fmt::format("Invalid operation: {}", operation.error())});
    const bool copy = *operation == RunOperation::Copy;
    if (same_path(source, target)) return {};  // already has its new name
    return apply_between(place_by_path(source, false), place_by_path(target, copy), copy);
}

std::expected<void, OperationError> apply_operation(const OpenedFolder& run_folder, const std::filesystem::path& source,
                                                    const std::filesystem::path& target,
                                                    const TextChoice<RunOperation>& operation) {
    if (!operation) return std::unexpected(OperationError{fmt::format("Invalid operation: {}", operation.error())});
    const bool copy = *operation == RunOperation::Copy;
    if (same_path(source, target)) return {};  // already has its new name
    return apply_between(place_in(run_folder, source, false), place_in(run_folder, target, copy), copy);
}

}  // namespace ovik
