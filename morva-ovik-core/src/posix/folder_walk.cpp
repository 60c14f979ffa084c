#include "posix/folder_walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "pipeline/path_text.hpp"
#include "posix/system_errors.hpp"

namespace ovik {

namespace fs = std::filesystem;

std::vector<std::string_view> named_components(std::string_view text) {
    std::vector<std::string_view> names;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('/', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view part = text.substr(start, end - start);
        if (!part.empty() && part != ".") names.push_back(part);
        start = end + 1;
    }
    return names;
}

namespace {

// The device, inode and birth time, without the generation. `folders_only`: nothing for what is
// no folder. `type`, when given, receives the file's type bits (0 when the system did not say).
std::optional<FolderIdentity> identity_from(int at, const char* name, int flags, bool folders_only,
                                            mode_t* type = nullptr) {
    struct statx info {};
    if (::statx(at, name, flags, STATX_TYPE | STATX_INO | STATX_BTIME, &info) != 0) return std::nullopt;
    if ((info.stx_mask & STATX_INO) == 0) return std::nullopt;
    const mode_t known_type = (info.stx_mask & STATX_TYPE) != 0 ? info.stx_mode & S_IFMT : 0;
    if (folders_only && !S_ISDIR(known_type)) return std::nullopt;
    if (type != nullptr) *type = known_type;
    FolderIdentity identity{makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino, std::nullopt, std::nullopt};
    if ((info.stx_mask & STATX_BTIME) != 0) identity.birth = BirthTime{info.stx_btime.tv_sec, info.stx_btime.tv_nsec};
    return identity;
}

// The inode's generation where the file system keeps one (the ext family); nothing where it does
// not (ENOTTY, EOPNOTSUPP, ...). The kernel writes an int, whatever the request's declared size.
std::optional<std::uint32_t> generation_of(int fd) {
    int generation = 0;
    if (::ioctl(fd, FS_IOC_GETVERSION, &generation) != 0) return std::nullopt;
    return static_cast<std::uint32_t>(generation);
}

}  // namespace

CoreError folder_unopenable(const fs::path& folder, int error) {
    if (error == ENOENT) {
        return CoreError::io(fmt::format("{} does not exist any more (it was moved, renamed or removed): add the "
                                         "folder again where it is now",
                                         display_path(folder)));
    }
    if (error == ENAMETOOLONG) {
        // Adding the same folder again can never help, and the whole path would bury the message.
        return CoreError::io(fmt::format("{} cannot be opened ({}): its path is longer than the system allows; choose "
                                         "or make a folder with a shorter path and use that one",
                                         display_path_start(folder.native()), errno_text(error)));
    }
    return CoreError::io(fmt::format("{} cannot be opened ({}): make sure it is a folder you may read and write, then "
                                     "add it again",
                                     display_path(folder), errno_text(error)));
}

CoreError folder_swapped(const fs::path& folder) {
    return CoreError::io(fmt::format("{} is no longer the folder it was when it was added (it was moved, replaced or "
                                     "swapped for a link); add it again to work on it",
                                     display_path(folder)));
}

std::optional<FolderIdentity> identity_of(const fs::path& folder) {
    const char* const name = folder.empty() ? "." : folder.c_str();
    auto identity = identity_from(AT_FDCWD, name, 0, true);
    if (!identity || identity->birth) return identity;
    // All of it is read again from the opened folder: the path may name another folder by now, and
    // a device and inode from one folder with the generation of another would match neither.
    const OwnedFd opened(::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened.is_open()) return identity;
    return identity_of_fd(opened.get());
}

std::optional<FolderIdentity> identity_of_fd(int fd) {
    mode_t type = 0;
    auto identity = identity_from(fd, "", AT_EMPTY_PATH, false, &type);
    // On a device the request's number would reach the driver, where it may mean something else.
    if (identity && !identity->birth && (S_ISDIR(type) || S_ISREG(type))) identity->generation = generation_of(fd);
    return identity;
}

CoreResult<OpenedFolder> hold_folder(const NamedFolder& named) {
    const fs::path& folder = named.path;
    const std::optional<FolderIdentity>& expected = named.identity;
    OpenedFolder opened;
    opened.path = folder;
    opened.fd = OwnedFd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened.fd.is_open() || ::fstat(opened.fd.get(), &opened.identity) != 0) {
        return std::unexpected(folder_unopenable(folder, errno));
    }
    if (const auto identity = identity_of_fd(opened.fd.get())) {
        opened.birth = identity->birth;
        opened.generation = identity->generation;
    }
    if (expected && opened.folder_identity() != *expected) return std::unexpected(folder_swapped(folder));
    return opened;
}

int open_folder_step(int at, const char* name) {
    const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 || errno != ENOTDIR) return fd;
    struct stat info {};
    errno = ::fstatat(at, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode) ? ELOOP : ENOTDIR;
    return -1;
}

std::expected<OwnedFd, int> open_below_without_links(int at, std::string_view below) {
    OwnedFd current(::fcntl(at, F_DUPFD_CLOEXEC, 0));
    if (!current.is_open()) return std::unexpected(errno);
    for (const std::string_view part : named_components(below)) {
        if (part == "..") return std::unexpected(ELOOP);
        const std::string name(part);
        OwnedFd next(open_folder_step(current.get(), name.c_str()));
        if (!next.is_open()) return std::unexpected(errno);
        current = std::move(next);
    }
    return current;
}

std::expected<OwnedFd, int> open_folder_without_links(const fs::path& folder) {
    if (!folder.is_absolute()) return std::unexpected(EINVAL);
    const OwnedFd root(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.is_open()) return std::unexpected(errno);
    return open_below_without_links(root.get(), folder.native());
}

int list_folder(int folder, const std::function<void(const char* name)>& each) {
    // A duplicate of `folder` would share its reading position: a second listing through one would
    // start at the end. "." opened below the folder is the folder itself, with a position of its own.
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return errno;
    DIR* dir = ::fdopendir(listed);
    if (dir == nullptr) {
        const int error = errno;
        ::close(listed);
        return error;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) break;
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") each(entry->d_name);
    }
    const int error = errno;
    ::closedir(dir);
    return error;
}

}  // namespace ovik
