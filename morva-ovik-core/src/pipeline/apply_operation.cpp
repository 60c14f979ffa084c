#include "pipeline/apply_operation.hpp"

#include <fcntl.h>

#include <fmt/format.h>

#include "pipeline/file_transfer.hpp"
#include "pipeline/path_text.hpp"
#include "posix/descriptors.hpp"
#include "posix/system_errors.hpp"

namespace ovik {

std::expected<void, OperationError> apply_operation(const std::filesystem::path& source,
                                                    const std::filesystem::path& target,
                                                    const TextChoice<RunOperation>& operation) {
    if (!operation) return std::unexpected(OperationError{fmt::format("Invalid operation: {}", operation.error())});
    const bool copy = *operation == RunOperation::Copy;
    if (same_path(source, target)) return {};  // already has its new name
    const int error = copy ? copy_no_replace(source, target) : move_no_replace(source, target);
    if (error != 0) return std::unexpected(OperationError{errno_text(error)});
    return {};
}

namespace {

// A name in an opened folder: one below the held run folder, reached from it, or one elsewhere, its
// folder opened by its path.
std::expected<PlaceInFolder, int> place_in(const OpenedFolder& run_folder, const std::filesystem::path& path) {
    if (written_below(run_folder, path)) return reach_below(run_folder, path);
    OwnedFd folder(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.is_open()) return std::unexpected(errno);
    const int at = folder.get();
    return PlaceInFolder{std::move(folder), at, path.filename().native()};
}

}  // namespace

std::expected<void, OperationError> apply_operation(const OpenedFolder& run_folder, const std::filesystem::path& source,
                                                    const std::filesystem::path& target,
                                                    const TextChoice<RunOperation>& operation) {
    if (!operation) return std::unexpected(OperationError{fmt::format("Invalid operation: {}", operation.error())});
    const bool copy = *operation == RunOperation::Copy;
    if (same_path(source, target)) return {};  // already has its new name
    auto from = place_in(run_folder, source);
    if (!from) return std::unexpected(OperationError{errno_text(from.error())});
    auto to = place_in(run_folder, target);
    if (!to) return std::unexpected(OperationError{errno_text(to.error())});
    const int error =
        copy ? copy_no_replace_at(from->folder, from->name.c_str(), to->folder, to->name.c_str())
             : move_no_replace_at(from->folder, from->name.c_str(), to->folder, to->name.c_str());
    if (error != 0) return std::unexpected(OperationError{errno_text(error)});
    return {};
}

}  // namespace ovik
