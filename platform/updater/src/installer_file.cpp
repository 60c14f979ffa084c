/*
 * Stores installer bytes, which the caller must already have verified, in a new file inside a
 * folder closed to group and others. The folder is made or checked first, then a file is created
 * under a random unused name, written, flushed and closed. The path is returned only when all of
 * that worked.
 */
#include "updater/installer_file.hpp"

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include "posix_io/descriptors.hpp"
#include "posix_io/errno_text.hpp"

namespace updater {
namespace {

using posix_io::errno_text;

std::string random_name(std::string_view suffix) {
    std::array<unsigned char, 8> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    // Eight bytes give 16 hex digits and sodium_bin2hex adds a NUL, hence 17; with ".msi" the
    // whole name has 27 characters.
    std::array<char, 17> hex{};
    sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
    return "update-" + std::string(hex.data(), 16) + std::string(suffix);
}

std::expected<void, std::string> ensure_private_folder(const std::filesystem::path& folder) {
    std::error_code error;
    // The error is dropped because mkdir below fails if the parent is still missing. The last
    // folder is left to mkdir so that it has mode 0700 from the start.
    std::filesystem::create_directories(folder.parent_path(), error);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::unexpected("cannot create the folder " + folder.string() + ": " + errno_text(errno));
    }
    struct stat info {};
    // lstat does not follow a symbolic link, so a link in the folder's place fails the next check
    // even if it points to a folder.
    if (::lstat(folder.c_str(), &info) != 0) {
        return std::unexpected("cannot read the folder " + folder.string() + ": " + errno_text(errno));
    }
    if (!S_ISDIR(info.st_mode)) return std::unexpected("not a folder: " + folder.string());
    if (info.st_uid != ::geteuid()) return std::unexpected("the folder belongs to another user: " + folder.string());
    // A folder with mode 0755 gives 0055 here and is tightened; 0700 gives 0 and is left alone.
    if ((info.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        return std::unexpected("cannot make the folder private: " + folder.string() + ": " + errno_text(errno));
    }
    return {};
}

}  // namespace

std::expected<std::filesystem::path, std::string> write_installer_file(const std::filesystem::path& folder,
                                                                       std::string_view suffix,
                                                                       std::string_view verified_bytes) {
    if (sodium_init() < 0) return std::unexpected(std::string("no source of random names"));
    if (auto ready = ensure_private_folder(folder); !ready) return std::unexpected(ready.error());

    posix_io::OwnedFd file;
    std::filesystem::path path;
    // O_EXCL makes open fail on a name already taken, a link included; only that failure earns
    // another try, eight in all.
    for (int attempt = 0; attempt < 8 && !file.is_open(); ++attempt) {
        path = folder / random_name(suffix);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            return std::unexpected("failed to persist temporary file: " + errno_text(errno));
        }
        file = posix_io::OwnedFd(fd);
    }
    if (!file.is_open()) return std::unexpected(std::string("failed to persist temporary file: no free file name"));

    int failure = posix_io::write_all(file.get(), verified_bytes);
    if (failure == 0 && ::fsync(file.get()) != 0) failure = errno;
    // close runs even after a failed write, but its code counts only when nothing failed before,
    // so the first cause is reported.
    if (const int closed = file.close(); failure == 0) failure = closed;
    if (failure != 0) {
        ::unlink(path.c_str());  // our own new file, never a finished installer
        return std::unexpected("failed to persist temporary file: " + errno_text(failure));
    }
    return path;
}

}  // namespace updater
