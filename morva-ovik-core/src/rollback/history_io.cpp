#include "rollback/history_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "pipeline/partial_copies.hpp"
#include "pipeline/path_text.hpp"
#include "posix/descriptors.hpp"
#include "posix/system_errors.hpp"
#include "posix/folder_walk.hpp"

namespace ovik {
namespace {

constexpr std::string_view temporary_prefix = ".rollback.ovik.tmp-";

bool is_temporary_name(std::string_view name) {
    // random_file_name's six letters or digits
    if (name.size() != temporary_prefix.size() + 6 || !name.starts_with(temporary_prefix)) return false;
    for (char c : name.substr(temporary_prefix.size())) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

constexpr std::size_t piece_size = std::size_t{64} * 1024;

// "8 MiB", or "1000 bytes" for a limit that is no whole number of MiB.
std::string size_text(std::size_t bytes) {
    return bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0 ? fmt::format("{} MiB", bytes >> 20)
                                                                                : fmt::format("{} bytes", bytes);
}

CoreError too_large(const std::filesystem::path& file, std::size_t limit) {
    return CoreError::io(fmt::format("{} holds more than {} of rollback history: move it out of the folder (the runs "
                                     "it holds can then no longer be undone)",
                                     display_path(file), size_text(limit)));
}

// The length of the text's first part that ends with a whole UTF-8 character: all of it, unless its
// last few bytes begin a character that goes on past its end.
std::size_t complete_prefix(std::string_view text) {
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? text.size() - back : text.size();
    }
    return text.size();
}

}  // namespace

HistoryFileText::HistoryFileText(std::filesystem::path file, OwnedFd fd, std::size_t limit)
    : file_(std::move(file)), fd_(std::move(fd)), limit_(limit), buffer_(piece_size) {}

CoreError unreadable_history(const std::filesystem::path& file, const std::string& cause) {
    return CoreError::io(fmt::format("{} cannot be read as a rollback history ({}): no run or rollback can use its "
                                     "folder's history until it is moved out of the folder",
                                     display_path(file), cause));
}

CoreError not_a_history(const std::filesystem::path& file, const CoreError& error) {
    if (error.kind() != CoreError::Kind::Json) return error;
    return CoreError(JsonError{fmt::format("{} is not a rollback history the program can read ({}): no run or rollback "
                                           "can use its folder's history until it is moved out of the folder",
                                           display_path(file), error.cause())});
}

CoreResult<HistoryFileText> HistoryFileText::open_at(int folder, const std::string& name,
                                                     const std::filesystem::path& file, std::size_t limit) {
    // O_NONBLOCK: opening a pipe must not wait for a writer. Only regular files are read.
    OwnedFd fd(::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.is_open()) return std::unexpected(unreadable_history(file, errno_text(errno)));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return std::unexpected(unreadable_history(file, errno_text(errno)));
    if (S_ISDIR(info.st_mode)) return std::unexpected(unreadable_history(file, "it is a folder"));
    if (!S_ISREG(info.st_mode)) return std::unexpected(unreadable_history(file, "it is not a regular file"));
    if (static_cast<std::uint64_t>(info.st_size) > limit) return std::unexpected(too_large(file, limit));
    return HistoryFileText(file, std::move(fd), limit);
}

std::string_view HistoryFileText::next_piece() {
    if (ended_ || failure_) return {};
    std::memmove(buffer_.data(), buffer_.data() + piece_end_, carried_);
    std::size_t filled = carried_;
    bool at_end = false;
    while (filled < buffer_.size()) {
        const ssize_t n = ::read(fd_.get(), buffer_.data() + filled, buffer_.size() - filled);
        if (n == 0) {
            at_end = true;
            break;
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            failure_ = unreadable_history(file_, errno_text(errno));
            return {};
        }
        filled += static_cast<std::size_t>(n);
        read_ += static_cast<std::size_t>(n);
        if (read_ > limit_) {  // it grew while it was read
            failure_ = too_large(file_, limit_);
            return {};
        }
    }
    // A character cut by the end of the buffer is carried over to the next piece; at the end of the
    // file it stays and fails the check as the incomplete character it is.
    piece_end_ = at_end ? filled : complete_prefix(std::string_view(buffer_.data(), filled));
    carried_ = filled - piece_end_;
    const std::string_view piece(buffer_.data(), piece_end_);
    if (!is_valid_utf8(piece)) {
        failure_ = unreadable_history(file_, "it is not UTF-8 text");
        return {};
    }
    if (digest_ != nullptr) digest_->add_piece(piece);
    if (piece.empty()) ended_ = true;
    return piece;
}

void HistoryFileText::rewind() {
    if (::lseek(fd_.get(), 0, SEEK_SET) != 0) {
        failure_ = unreadable_history(file_, errno_text(errno));
        return;
    }
    piece_end_ = carried_ = read_ = 0;
    ended_ = false;
    failure_.reset();
}

namespace {

// Why the history `name` of the folder could not be written, naming it and what to do.
CoreError write_refused(int folder, const std::string& name, const std::filesystem::path& shown, int error) {
    struct stat existing {};
    if ((error == EPERM || error == EACCES) && ::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        existing.st_uid != ::geteuid()) {
        const std::string owner = user_name(existing.st_uid);
        return CoreError::io(fmt::format("{} belongs to {}, and its folder lets only its owner replace it ({}): "
                                         "process into another folder, or ask {} to move it out of the folder",
                                         display_path(shown), owner, errno_text(error), owner));
    }
    return CoreError::io(fmt::format("{} cannot be written ({}): make sure you may write its folder {} and that its "
                                     "disk has room",
                                     display_path(shown), errno_text(error), display_path(folder_of(shown))));
}

}  // namespace

CoreResult<void> check_history_replaceable(int folder, const std::string& name, const std::filesystem::path& shown) {
    struct stat in {};
    if (::fstat(folder, &in) != 0) return std::unexpected(write_refused(folder, name, shown, errno));
    if (::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0) {
        return std::unexpected(write_refused(folder, name, shown, errno));
    }
    // In a folder with the sticky bit only the owner of a file (or of the folder) may replace it.
    struct stat existing {};
    const uid_t me = ::geteuid();
    if ((in.st_mode & S_ISVTX) != 0 && in.st_uid != me && me != 0 &&
        ::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && existing.st_uid != me) {
        return std::unexpected(write_refused(folder, name, shown, EPERM));
    }
    return {};
}

CoreResult<void> write_history_text(int folder, const std::string& name, const std::filesystem::path& shown,
                                    std::string_view text, WriteDurability durability) {
    std::string temporary;
    OwnedFd fd;
    for (int attempt = 0; attempt < 100 && !fd.is_open(); ++attempt) {
        temporary = random_file_name(temporary_prefix, "");
        fd = OwnedFd(::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.is_open() && errno != EEXIST) return std::unexpected(write_refused(folder, name, shown, errno));
    }
    if (!fd.is_open()) return std::unexpected(write_refused(folder, name, shown, EEXIST));
    auto fail = [&](int error) -> CoreResult<void> {
        ::unlinkat(folder, temporary.c_str(), 0);
        return std::unexpected(write_refused(folder, name, shown, error));
    };
    ::fchmod(fd.get(), 0644);  // made just now, by us (O_EXCL)
    int error = write_all(fd.get(), text);
    if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
    if (error != 0) {
        fd = OwnedFd();  // closed before the file is removed
        return fail(error);
    }
    if (const int closed = fd.close(); closed != 0) return fail(closed);
    if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) return fail(errno);
    if (durability == WriteDurability::TextOnly) return {};
    // Make the rename itself durable; a folder that cannot be synced still holds the whole file.
    ::fsync(folder);
    return {};
}

int remove_abandoned_history_temporaries(int folder) {
    int removed = 0;
    list_folder(folder, [&](const char* name) {
        if (!is_temporary_name(name)) return;
        struct stat info {};
        if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !ours_alone(info)) return;
        if (::unlinkat(folder, name, 0) == 0) ++removed;
    });
    return removed;
}

}  // namespace ovik
