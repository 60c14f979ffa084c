#pragma once

// Where the files of one operation (a run, an undo) are, found through the folders it holds. A path's
// text can say anything, and a neighbour who may write a folder above the one we act in can swap any
// folder for a link between two calls, so a path is never resolved as a whole: its folder is found
// below a root the operation holds, one component at a time, never through a link or "..", and the
// file is then named in that opened folder.
//
// Each distinct folder is found once per operation: the entries of a history are grouped by the text
// of their folder, each folder is opened once beneath its root and its names are looked up there.
// Trying every root for every path and keeping every folder open made the undo of 10,000 files from
// 1,000 folders take over a minute, and ran out of descriptors past 1,024 folders
// (BM_UndoOfAMoveOf10000FilesFrom1000Folders, UndoAcrossFolders.MoreFoldersThanOpenFilesComeBackWhole). So at most
// `open_limit` folders are open at once; one closed to make room and needed again is opened again the
// same way, and must then be the very folder it was the first time (its FolderIdentity), else it is
// refused as changed.
//
// Two kinds of root:
// - a tree: the folder and everything below it (the history's own folder, a run's folders);
// - a single folder: that folder alone, not the folders below it (one a user allowed by its path),
//   reached from "/" without a link and checked to be the folder the user was shown.
// A root the caller holds is borrowed for the whole operation; the others are opened by their paths
// when first needed, and each must be the folder its identity names.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "posix/folder_walk.hpp"

namespace ovik {

// Why a path has no place among the roots.
enum class NoPlaceWhy {
    Outside,      // its folder is none of the roots, nor below a tree root
    ThroughLink,  // its way down passes a link, "..", or something that is no folder
    Missing,      // its folder, or one on the way to it, does not exist
    Changed,      // its folder is no longer the folder the root or an earlier look named
    TooLong,      // the path is longer than the system's limit for one
    Unopenable,   // its folder cannot be opened for another reason (`error`)
};

struct NoPlace {
    NoPlaceWhy why = NoPlaceWhy::Outside;
    int error = 0;  // the system's errno value, where one said why
    bool operator==(const NoPlace&) const = default;
};

class FolderPlaces;

// A path's folder, opened, and the path's last component: valid while the Place lives (its folder is
// not closed meanwhile), whatever else is looked up.
class Place {
public:
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    Place(Place&& other) noexcept;
    Place& operator=(Place&& other) noexcept;
    ~Place();

    int folder() const { return fd_; }
    const std::string& name() const { return name_; }
    std::size_t root() const { return root_; }

private:
    friend class FolderPlaces;
    Place(FolderPlaces* owner, std::size_t slot, int fd, std::string name, std::size_t root)
        : owner_(owner), slot_(slot), fd_(fd), name_(std::move(name)), root_(root) {}

    FolderPlaces* owner_ = nullptr;
    std::size_t slot_ = 0;
    int fd_ = -1;
    std::string name_;
    std::size_t root_ = 0;
};

class FolderPlaces {
public:
    using Root = std::size_t;
    // Which roots a lookup may use, by number; every one where none is given.
    using InForce = std::vector<bool>;

    explicit FolderPlaces(std::size_t open_limit = 32);
    FolderPlaces(const FolderPlaces&) = delete;
    FolderPlaces& operator=(const FolderPlaces&) = delete;
    ~FolderPlaces();

    // A tree the caller holds open for longer than this lives.
    Root add_held_tree(const OpenedFolder& folder);
    // A tree opened by its path (links in that path followed: it is the folder as the user or the run
    // named it) when first needed; it must have the identity given, when one is.
    Root add_tree(const NamedFolder& folder);
    // One folder alone, opened from "/" without links when first needed; it must have the identity
    // given, when one is.
    Root add_single(const NamedFolder& folder);

    std::size_t roots() const { return roots_.size(); }
    const std::filesystem::path& root_path(Root root) const { return roots_[root].path; }

    // Opens the root now (a run checks its folders before its first file moves); the first opening
    // decides what the root is for the rest of the operation.
    std::expected<void, NoPlace> open_root(Root root);

    // The place of `path`, reached from the deepest root that may be used and under which it lies: a
    // folder whose path is a root's path is that root, checked against the root's identity, and a
    // folder below several roots is walked down to from the innermost. A walk by name from an outer
    // root would pass the inner root's check, and a neighbour who may write the outer folder can
    // exchange two real folders there, no link needed (run_race_test: a card folder inside the run
    // folder exchanged with a private folder beside it). Roots of the same depth (a folder allowed
    // as the user was shown it, and as a run recorded it) are tried in the order they were added
    // until one reaches it; a shallower root is never tried instead.
    std::expected<Place, NoPlace> place_of(const std::filesystem::path& path, const InForce* in_force = nullptr);
    // The folder of `path` only, as place_of finds it (a path whose last component is no name is
    // refused there).
    std::expected<Place, NoPlace> folder_place(const std::filesystem::path& folder, const InForce* in_force = nullptr);

    // How many folders this holds open now, borrowed roots not counted.
    std::size_t open_now() const { return lru_.size(); }
    // The identity the root had when it was first opened in this operation; nothing before that.
    std::optional<FolderIdentity> root_identity(Root root) const { return slots_[roots_[root].slot].seen; }

private:
    friend class Place;
    enum class Kind { HeldTree, Tree, Single };
    struct RootEntry {
        Kind kind;
        const OpenedFolder* held = nullptr;
        std::filesystem::path path;
        std::optional<FolderIdentity> expected;
        std::vector<std::string> components;  // of `path`, without empty and "." ones
        std::size_t slot = 0;                  // the root's own folder
    };
    struct Slot {
        Root root = 0;
        std::string below;  // the components below the root, joined by "/"; empty for the root itself
        std::optional<FolderIdentity> seen;  // as the first opening found it
        std::optional<NoPlace> refused;      // once refused, always refused in this operation
        int fd = -1;
        bool borrowed = false;
        int pins = 0;
        std::list<std::size_t>::iterator in_lru;
    };
    // Where one folder text may lie: slots under the roots that contain it, the deepest roots first,
    // in root order among roots of one depth.
    struct FolderText {
        std::vector<std::size_t> slots;
        std::optional<NoPlace> refused;  // when it lies under no root, or cannot be read as a folder
    };

    Root add_root(Kind kind, const OpenedFolder* held, const NamedFolder& folder);
    // How many named components the root's path has: of two roots that hold a folder, the deeper.
    std::size_t depth_of(Root root) const { return roots_[root].components.size(); }
    const FolderText& folder_text(std::string_view text);
    std::size_t slot_of(Root root, std::string below);
    std::expected<int, NoPlace> open_slot(std::size_t slot);
    std::expected<int, NoPlace> first_open(std::size_t slot);
    void make_room();
    void touch(std::size_t slot);
    void unpin(std::size_t slot);
    std::expected<Place, NoPlace> place_in(std::string_view folder, std::string name, const InForce* in_force);

    std::size_t open_limit_;
    std::vector<RootEntry> roots_;
    std::vector<Slot> slots_;
    std::unordered_map<std::string, std::size_t> slot_by_key_;  // root number, "\\0", below
    std::unordered_map<std::string, FolderText> texts_;
    std::unordered_map<std::string, Root> singles_;  // a single root's components joined by "/"
    std::list<std::size_t> lru_;                     // open slots, most recently used first
};

// The system's limit on the length of one path, in bytes; a longer path names nothing.
inline constexpr std::size_t max_path_length = 4095;

// Why `path` could not be reached, naming its folder, for a run's failed file or an undo's refusal.
std::string no_place_text(const std::filesystem::path& path, const NoPlace& refusal);

}  // namespace ovik
