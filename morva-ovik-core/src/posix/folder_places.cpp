#include "posix/folder_places.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <utility>

#include <fmt/format.h>

#include "pipeline/path_text.hpp"
#include "posix/system_errors.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;

template <class Parts>
std::string joined(const Parts& parts, std::size_t first) {
    std::string text;
    for (std::size_t i = first; i < parts.size(); ++i) {
        if (!text.empty()) text += '/';
        text += parts[i];
    }
    return text;
}

NoPlace refusal_for(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return NoPlace{NoPlaceWhy::Missing, error};  // a file where a folder should be
        case ELOOP:
        case EXDEV: return NoPlace{NoPlaceWhy::ThroughLink, error};
        case ENAMETOOLONG: return NoPlace{NoPlaceWhy::TooLong, error};
        default: return NoPlace{NoPlaceWhy::Unopenable, error};
    }
}

// Whether a refusal describes the folder for the rest of the operation, rather than a passing want
// of descriptors or memory.
bool lasting(const NoPlace& refusal) {
    return !(refusal.why == NoPlaceWhy::Unopenable &&
             (refusal.error == EMFILE || refusal.error == ENFILE || refusal.error == ENOMEM || refusal.error == EINTR));
}

std::atomic<bool> openat2_refused{false};

// Opens `below` (components joined by "/", none of them "..") beneath the opened folder `at`: in one
// call where the system offers openat2, else one component at a time; never through a link either way.
int open_beneath(int at, const std::string& below) {
    if (!openat2_refused.load(std::memory_order_relaxed)) {
        open_how how{};
        how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const long fd = ::syscall(SYS_openat2, at, below.c_str(), &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        // An old kernel, or a sandbox that filters the call: the walk does the same.
        if (errno != ENOSYS && errno != EPERM && errno != E2BIG) return -1;
        openat2_refused.store(true, std::memory_order_relaxed);
    }
    auto opened = open_below_without_links(at, below);
    if (!opened) {
        errno = opened.error();
        return -1;
    }
    return opened->release();
}

}  // namespace

Place::Place(Place&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)),
      slot_(other.slot_),
      fd_(std::exchange(other.fd_, -1)),
      name_(std::move(other.name_)),
      root_(other.root_) {}

Place& Place::operator=(Place&& other) noexcept {
    if (this != &other) {
        if (owner_ != nullptr) owner_->unpin(slot_);
        owner_ = std::exchange(other.owner_, nullptr);
        slot_ = other.slot_;
        fd_ = std::exchange(other.fd_, -1);
        name_ = std::move(other.name_);
        root_ = other.root_;
    }
    return *this;
}

Place::~Place() {
    if (owner_ != nullptr) owner_->unpin(slot_);
}

FolderPlaces::FolderPlaces(std::size_t open_limit) : open_limit_(std::max<std::size_t>(open_limit, 4)) {}

FolderPlaces::~FolderPlaces() {
    for (Slot& slot : slots_) {
        if (slot.fd >= 0 && !slot.borrowed) ::close(slot.fd);
    }
}

FolderPlaces::Root FolderPlaces::add_root(Kind kind, const OpenedFolder* held, const NamedFolder& folder) {
    const Root root = roots_.size();
    RootEntry entry{kind, held, folder.path, folder.identity, {}, 0};
    for (const std::string_view part : named_components(folder.path.native())) entry.components.emplace_back(part);
    roots_.push_back(std::move(entry));
    roots_.back().slot = slot_of(root, "");
    if (kind == Kind::Single) singles_.try_emplace(joined(roots_.back().components, 0), root);
    texts_.clear();  // what a folder text lies under has changed
    return root;
}

FolderPlaces::Root FolderPlaces::add_held_tree(const OpenedFolder& folder) {
    return add_root(Kind::HeldTree, &folder, NamedFolder(folder.path, folder.folder_identity()));
}

FolderPlaces::Root FolderPlaces::add_tree(const NamedFolder& folder) { return add_root(Kind::Tree, nullptr, folder); }

FolderPlaces::Root FolderPlaces::add_single(const NamedFolder& folder) {
    return add_root(Kind::Single, nullptr, folder);
}

std::size_t FolderPlaces::slot_of(Root root, std::string below) {
    std::string key = std::to_string(root);
    key += '\0';
    key += below;
    const auto [at, added] = slot_by_key_.try_emplace(std::move(key), slots_.size());
    if (added) {
        Slot slot;
        slot.root = root;
        slot.below = std::move(below);
        slot.in_lru = lru_.end();
        slots_.push_back(std::move(slot));
    }
    return at->second;
}

const FolderPlaces::FolderText& FolderPlaces::folder_text(std::string_view text) {
    if (const auto found = texts_.find(std::string(text)); found != texts_.end()) return found->second;
    FolderText result;
    const std::vector<std::string_view> parts = named_components(text);
    const bool absolute = !text.empty() && text.front() == '/';
    if (std::ranges::find(parts, std::string_view("..")) != parts.end()) {
        result.refused = NoPlace{NoPlaceWhy::ThroughLink, ELOOP};
    } else {
        std::vector<Root> found;
        for (Root root = 0; root < roots_.size(); ++root) {
            const RootEntry& entry = roots_[root];
            if (entry.kind == Kind::Single || entry.path.is_absolute() != absolute) continue;
            if (entry.components.size() > parts.size() ||
                !std::equal(entry.components.begin(), entry.components.end(), parts.begin())) {
                continue;
            }
            found.push_back(root);
        }
        if (absolute) {
            if (const auto single = singles_.find(joined(parts, 0)); single != singles_.end()) {
                found.push_back(single->second);
            }
        }
        // The innermost roots first: a folder is reached from the deepest root that holds it.
        std::ranges::sort(found, [&](Root a, Root b) {
            const std::size_t depth_a = depth_of(a), depth_b = depth_of(b);
            return depth_a != depth_b ? depth_a > depth_b : a < b;
        });
        for (const Root root : found) {
            const std::string below =
                roots_[root].kind == Kind::Single ? std::string() : joined(parts, roots_[root].components.size());
            result.slots.push_back(slot_of(root, below));
        }
        if (result.slots.empty()) result.refused = NoPlace{NoPlaceWhy::Outside, 0};
    }
    return texts_.emplace(std::string(text), std::move(result)).first->second;
}

void FolderPlaces::touch(std::size_t slot) {
    Slot& s = slots_[slot];
    if (s.borrowed || s.in_lru == lru_.end()) return;
    lru_.splice(lru_.begin(), lru_, s.in_lru);
}

void FolderPlaces::unpin(std::size_t slot) { --slots_[slot].pins; }

void FolderPlaces::make_room() {
    // From the least recently used end; a pinned folder is in use by a Place and stays.
    for (auto it = lru_.end(); lru_.size() >= open_limit_ && it != lru_.begin();) {
        --it;
        Slot& s = slots_[*it];
        if (s.pins > 0) continue;
        ::close(s.fd);
        s.fd = -1;
        s.in_lru = lru_.end();
        it = lru_.erase(it);
    }
}

std::expected<int, NoPlace> FolderPlaces::first_open(std::size_t slot) {
    const Root root = slots_[slot].root;
    const RootEntry& entry = roots_[root];
    if (slot == entry.slot && entry.kind == Kind::HeldTree) {
        Slot& s = slots_[slot];
        s.fd = entry.held->fd.get();
        s.borrowed = true;
        s.seen = entry.held->folder_identity();
        return s.fd;
    }
    make_room();
    int fd = -1;
    if (slot == entry.slot) {
        if (entry.kind == Kind::Tree) {
            fd = ::open(entry.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) return std::unexpected(refusal_for(errno));
        } else {
            auto opened = open_folder_without_links(entry.path);
            if (!opened) return std::unexpected(refusal_for(opened.error()));
            fd = opened->release();
        }
    } else {
        // The root stays open while the way down from it is walked.
        auto at = open_slot(entry.slot);
        if (!at) return std::unexpected(at.error());
        ++slots_[entry.slot].pins;
        fd = open_beneath(*at, slots_[slot].below);
        const int error = errno;
        unpin(entry.slot);
        if (fd < 0) return std::unexpected(refusal_for(error));
        make_room();
    }
    OwnedFd opened(fd);
    const auto identity = identity_of_fd(opened.get());
    Slot& s = slots_[slot];
    if (!identity) return std::unexpected(refusal_for(errno));
    // A root must be the folder it was when the job added it, the run recorded it or the user was
    // shown it; any folder must be the one its first opening in this operation found.
    if (slot == entry.slot && entry.expected && *identity != *entry.expected) {
        return std::unexpected(NoPlace{NoPlaceWhy::Changed, 0});
    }
    if (s.seen && *identity != *s.seen) return std::unexpected(NoPlace{NoPlaceWhy::Changed, 0});
    s.seen = identity;
    s.fd = opened.release();
    lru_.push_front(slot);
    s.in_lru = lru_.begin();
    return s.fd;
}

std::expected<int, NoPlace> FolderPlaces::open_slot(std::size_t slot) {
    if (slots_[slot].refused) return std::unexpected(*slots_[slot].refused);
    if (slots_[slot].fd >= 0) {
        touch(slot);
        return slots_[slot].fd;
    }
    auto opened = first_open(slot);
    if (!opened && lasting(opened.error())) slots_[slot].refused = opened.error();
    return opened;
}

std::expected<void, NoPlace> FolderPlaces::open_root(Root root) {
    auto opened = open_slot(roots_[root].slot);
    if (!opened) return std::unexpected(opened.error());
    return {};
}

std::expected<Place, NoPlace> FolderPlaces::place_in(std::string_view folder, std::string name,
                                                     const InForce* in_force) {
    const FolderText& text = folder_text(folder);
    if (text.refused) return std::unexpected(*text.refused);
    std::optional<NoPlace> first;
    std::optional<std::size_t> depth;  // of the deepest root in force that holds the folder
    const std::vector<std::size_t> slots = text.slots;  // folder_text may be called again meanwhile
    for (const std::size_t slot : slots) {
        const Root root = slots_[slot].root;
        if (in_force != nullptr && (root >= in_force->size() || !(*in_force)[root])) continue;
        // Never from a shallower root once a deeper one was tried: its walk by name would pass the
        // deeper root's check.
        if (depth && depth_of(root) != *depth) break;
        depth = depth_of(root);
        auto fd = open_slot(slot);
        if (!fd) {
            if (!first) first = fd.error();
            continue;
        }
        ++slots_[slot].pins;
        return Place(this, slot, *fd, std::move(name), root);
    }
    return std::unexpected(first.value_or(NoPlace{NoPlaceWhy::Outside, 0}));
}

std::expected<Place, NoPlace> FolderPlaces::place_of(const fs::path& path, const InForce* in_force) {
    const std::string_view text = path.native();
    if (text.size() > max_path_length) return std::unexpected(NoPlace{NoPlaceWhy::TooLong, ENAMETOOLONG});
    const std::size_t slash = text.rfind('/');
    if (slash == std::string_view::npos) return std::unexpected(NoPlace{NoPlaceWhy::Outside, 0});
    const std::string_view name = text.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return std::unexpected(NoPlace{NoPlaceWhy::ThroughLink, ELOOP});
    return place_in(slash == 0 ? std::string_view("/") : text.substr(0, slash), std::string(name), in_force);
}

std::expected<Place, NoPlace> FolderPlaces::folder_place(const fs::path& folder, const InForce* in_force) {
    if (folder.native().size() > max_path_length) return std::unexpected(NoPlace{NoPlaceWhy::TooLong, ENAMETOOLONG});
    return place_in(folder.native(), ".", in_force);
}

std::string no_place_text(const fs::path& path, const NoPlace& refusal) {
    const std::string folder = display_path(folder_of(path));
    switch (refusal.why) {
        case NoPlaceWhy::Outside:
            return fmt::format("{} is not in a folder this may change", display_path(path));
        case NoPlaceWhy::ThroughLink:
            return fmt::format("{} is reached through a link or \"..\", which is never followed: add the folder "
                               "where it really is",
                               folder);
        case NoPlaceWhy::Missing: return fmt::format("{} does not exist", folder);
        case NoPlaceWhy::Changed:
            return fmt::format("{} is no longer the folder it was (it was moved, replaced or swapped for a link): add "
                               "it again to work on it",
                               folder);
        case NoPlaceWhy::TooLong:
            return fmt::format("the path {} is longer than the system allows", display_path_start(path.native()));
        case NoPlaceWhy::Unopenable: return fmt::format("{} cannot be opened ({})", folder, errno_text(refusal.error));
    }
    return display_path(path);
}

}  // namespace ovik
