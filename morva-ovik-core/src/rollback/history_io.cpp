#include "rollback/history_io.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "pipeline/path_text.hpp"

namespace ovik {
namespace {

constexpr std::string_view temporary_prefix = ".rollback.ovik.tmp-";

bool is_temporary_name(std::string_view name) {
    // mkostemp's six letters or digits
    if (name.size() != temporary_prefix.size() + 6 || !name.starts_with(temporary_prefix)) return false;
    for (char c : name.substr(temporary_prefix.size())) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

CoreError errno_error() { return CoreError(std::error_code(errno, std::generic_category())); }

std::filesystem::path folder_of(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// "8 MiB", or "1000 bytes" for a limit that is no whole number of MiB.
std::string size_text(std::size_t bytes) {
    return bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0 ? fmt::format("{} MiB", bytes >> 20)
                                                                                : fmt::format("{} bytes", bytes);
}

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

CoreResult<std::string> read_history_text(const std::filesystem::path& file, std::size_t limit) {
    // O_NONBLOCK: opening a pipe must not wait for a writer. Only regular files are read.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::unexpected(errno_error());
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const CoreError error = errno_error();
        ::close(fd);
        return std::unexpected(error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        const int reason = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return std::unexpected(CoreError(std::error_code(reason, std::generic_category())));
    }
    auto too_large = [&] {
        ::close(fd);
        return std::unexpected(CoreError::io(fmt::format("{} holds more than {} of rollback history",
                                                         display_path(file), size_text(limit))));
    };
    if (static_cast<std::uint64_t>(info.st_size) > limit) return too_large();
    std::string text;
    text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const CoreError error = errno_error();
            ::close(fd);
            return std::unexpected(error);
        }
        if (text.size() + static_cast<std::size_t>(n) > limit) return too_large();  // it grew while read
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!is_valid_utf8(text)) return std::unexpected(CoreError::io("stream did not contain valid UTF-8"));
    return text;
}

CoreResult<void> write_history_text(const std::filesystem::path& target, std::string_view text,
                                    WriteDurability durability) {
    const std::filesystem::path folder = folder_of(target);
    std::string temporary = (folder / (std::string(temporary_prefix) + "XXXXXX")).native();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return std::unexpected(errno_error());
    auto fail = [&](int error) -> CoreResult<void> {
        ::unlink(temporary.c_str());
        return std::unexpected(CoreError(std::error_code(error, std::generic_category())));
    };
    ::fchmod(fd, 0644);
    if (!write_all(fd, text) || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(error);
    }
    if (::close(fd) != 0) return fail(errno);
    if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);
    if (durability == WriteDurability::TextOnly) return {};
    // Make the rename itself durable; a folder that cannot be synced still holds the whole file.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

int remove_abandoned_history_temporaries(const std::filesystem::path& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!is_temporary_name(entry->d_name)) continue;
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
        if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace ovik
