#include "pipeline/apply_operation.hpp"

#include <fcntl.h>

#include <cerrno>

#include <fmt/format.h>

#include "pipeline/file_transfer.hpp"
#include "pipeline/path_text.hpp"
#include "posix/descriptors.hpp"
#include "posix/system_errors.hpp"

namespace ovik {

namespace {

// A name in a folder: the working folder's (AT_FDCWD) for a whole path, or one opened for it.
struct PlaceInFolder {
    OwnedFd opened;
    int folder = -1;
    std::string name;
};

// A place taken by its path (the form without held folders): the whole path in the working folder's
// terms, except where a copy is written, whose partial file must be made in the target's own folder.
std::expected<PlaceInFolder, int> place_by_path(const std::filesystem::path& path, bool written_to_by_copy) {
    if (!written_to_by_copy) return PlaceInFolder{OwnedFd(), AT_FDCWD, path.native()};
    OwnedFd folder(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.is_open()) return std::unexpected(errno);
    const int at = folder.get();
    return PlaceInFolder{std::move(folder), at, path.filename().native()};
}

// Carries out the operation between the two places.
std::expected<void, OperationError> apply_between(int from_folder, const char* from, int to_folder, const char* to,
                                                  RunOperation operation) {
    const int error = operation == RunOperation::Copy ? copy_no_replace_at(from_folder, from, to_folder, to)
                                                      : move_no_replace_at(from_folder, from, to_folder, to);
    if (error != 0) return std::unexpected(OperationError{operation_failure_text(error, operation)});
    return {};
}

}  // namespace

std::string operation_failure_text(int error, RunOperation operation) {
    if (error == EXDEV && operation == RunOperation::Move) {
        return fmt::format("{}: a move stays on one file system (disk or partition); choose Copy to put the media "
                           "on another disk",
                           errno_text(error));
    }
    return errno_text(error);
}

std::expected<void, OperationError> apply_operation(const std::filesystem::path& source,
                                                    const std::filesystem::path& target,
                                                    const TextChoice<RunOperation>& operation) {
    if (!operation) return std::unexpected(OperationError{fmt::format("Invalid operation: {}", operation.error())});
    if (same_path(source, target)) return {};  // already has its new name
    auto from = place_by_path(source, false);
    if (!from) return std::unexpected(OperationError{errno_text(from.error())});
    auto to = place_by_path(target, *operation == RunOperation::Copy);
    if (!to) return std::unexpected(OperationError{errno_text(to.error())});
    return apply_between(from->folder, from->name.c_str(), to->folder, to->name.c_str(), *operation);
}

std::expected<void, OperationError> apply_operation(FolderPlaces& places, const std::filesystem::path& source,
                                                    const std::filesystem::path& target,
                                                    const TextChoice<RunOperation>& operation) {
    if (!operation) return std::unexpected(OperationError{fmt::format("Invalid operation: {}", operation.error())});
    if (same_path(source, target)) return {};  // already has its new name
    auto from = places.place_of(source);
    if (!from) return std::unexpected(OperationError{no_place_text(source, from.error())});
    auto to = places.place_of(target);
    if (!to) return std::unexpected(OperationError{no_place_text(target, to.error())});
    return apply_between(from->folder(), from->name().c_str(), to->folder(), to->name().c_str(), *operation);
}

}  // namespace ovik
