#pragma once

// Folders held by what they are, not by their paths. A path's text can say anything ("..", a folder
// that is a link to elsewhere), so a folder is known by its identity (device, inode, birth time), a
// folder a job or a run holds is opened once and checked to be that folder, and the way down from an
// opened folder is walked one opened folder at a time, never following a link and never going up.

#include <sys/stat.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core_error.hpp"
#include "posix/descriptors.hpp"

namespace ovik {

// When the file system made a folder, where it says (statx's STATX_BTIME: ext4, btrfs, xfs, tmpfs).
struct BirthTime {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;

    bool operator==(const BirthTime&) const = default;
};

// Which folder a path named when it was looked at: its device and inode, and its birth time where
// the file system gives one. A job keeps its folders' identities from the moment they were added,
// and a run or an undo that holds a folder later checks that it holds that same folder: a folder
// swapped for a link in between (by a neighbour who may write the folder above it) is then refused
// instead of acted in. A folder removed and made anew can get the old inode at the first try; its
// birth time tells it apart.
//
// Where the file system keeps no birth time (ext2 and ext3, ext4 made with 128-byte inodes) the
// inode's generation (FS_IOC_GETVERSION), which the ext family changes each time it hands an inode
// out again, is kept besides. It is read only where there is no birth time, so that the identities
// stored before it was kept, all of which carry a birth time where there is one, still compare
// equal with the same folder read today. Another generation tells a folder made anew apart; the same
// one proves nothing: the inode's owner may set it (FS_IOC_SETVERSION, `chattr -v`) on ext2, ext3
// and ext4 without metadata_csum, and anyone who could open the folder could read it before.
struct FolderIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::optional<BirthTime> birth;
    std::optional<std::uint32_t> generation;  // never alongside a birth time

    bool operator==(const FolderIdentity&) const = default;

    // Whether this identity can tell the folder from one made anew on its inode: only a birth time,
    // which no owner can set, does. Without one (ext2, ext3, ext4 of 128-byte inodes, some network
    // file systems), a neighbour who removes the folder and makes it anew on the same inode, setting
    // the old generation, gets an identity equal to the stored one, so equality proves nothing
    // about which folder that is (undo_trust_test).
    bool tells_new_folder_apart() const { return birth.has_value(); }
};
// A folder as a job names it: its path, and the identity it had when it was added, when that is
// known. A plain path converts to one whose identity is not known (and so not checked).
struct NamedFolder {
    NamedFolder(std::filesystem::path folder, std::optional<FolderIdentity> known = std::nullopt)  // NOLINT
        : path(std::move(folder)), identity(known) {}

    std::filesystem::path path;
    std::optional<FolderIdentity> identity;

    bool operator==(const NamedFolder&) const = default;
};

// The identity of the folder the path names now (links followed, whoever made them); nothing when it
// names none. Where there is no birth time the folder is opened to ask its generation; a folder that
// cannot be opened then has neither. A folder the user adds is read by folder_as_added instead, which
// refuses another user's link on the way.
std::optional<FolderIdentity> identity_of(const std::filesystem::path& folder);
// The identity of the opened file or folder; nothing when the system cannot say. The generation is
// asked only of a folder or a regular file.
std::optional<FolderIdentity> identity_of_fd(int fd);

// The folder a path names, opened (links in its own path are followed: it is the folder the user or
// the run chose), with its identity.
struct OpenedFolder {
    OwnedFd fd;
    struct stat identity {};
    std::filesystem::path path;  // as it was given
    std::optional<BirthTime> birth;
    std::optional<std::uint32_t> generation;

    FolderIdentity folder_identity() const {
        return FolderIdentity{identity.st_dev, identity.st_ino, birth, generation};
    }
};
// Opens the folder, failing with Io when the path names no folder that can be opened: the text names
// the folder, the system's reason and what to do. An operation on a folder's history holds the
// folder this way from its first step to its last and acts relative to it: its path is never
// resolved again, so a folder swapped for a link meanwhile changes nothing outside. A folder whose
// identity is known and that is not that one any more fails with Io, saying so.
CoreResult<OpenedFolder> hold_folder(const NamedFolder& folder);
// Its refusals: a folder that cannot be opened (the errno value says why), and one that is no longer
// the folder it was when it was added.
CoreError folder_unopenable(const std::filesystem::path& folder, int error);
CoreError folder_swapped(const std::filesystem::path& folder);

// Opens the folder `name` in the opened folder `at`, never through a link: -1 with errno set when it
// cannot, ELOOP when `name` is a link (which the system reports as ENOTDIR, like a plain file).
int open_folder_step(int at, const char* name);

// Opens `below` (components joined by "/") beneath the opened folder `at` one component at a time,
// never through a link and never through "..": the errno value of the step that failed when it
// cannot (ELOOP for a link or "..", ENOENT, ENOTDIR). Nothing below is `at` itself, opened again.
std::expected<OwnedFd, int> open_below_without_links(int at, std::string_view below);

// Opens the folder the path names walking down from "/" one component at a time, never through a
// link and never through "..": a folder the path reaches only that way is none. Used for folders a
// user allowed by the path they were shown, which must be exactly where that path says. The errno
// value of the step that failed (ELOOP for a link or "..", ENOENT, ENOTDIR) when it cannot.
std::expected<OwnedFd, int> open_folder_without_links(const std::filesystem::path& folder);

// The components of a path's text that carry a name, as parts of that text: no root "/", no empty or
// "." ones. The views live as long as the text.
std::vector<std::string_view> named_components(std::string_view text);

// Hands each name in the opened folder (but "." and "..") to `each`, through a descriptor of its own
// opened on the folder itself, so that the held descriptor's place is never moved and the folder's
// path is not read again. Returns 0, or the errno value of the open or a read that failed.
int list_folder(int folder, const std::function<void(const char* name)>& each);

}  // namespace ovik
