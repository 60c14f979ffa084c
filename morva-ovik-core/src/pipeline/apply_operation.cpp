#include "pipeline/apply_operation.hpp"

#include <fmt/format.h>

#include "pipeline/file_transfer.hpp"
#include "pipeline/path_text.hpp"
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

}  // namespace ovik
