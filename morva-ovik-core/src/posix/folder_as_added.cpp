#include "posix/folder_as_added.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "pipeline/path_text.hpp"
#include "posix/system_errors.hpp"
#include "posix/user_names.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;

// A folder the walk is in, opened, with its real path.
struct Step {
    OwnedFd fd;
    std::string path;
};

std::string joined(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

// The user's name with the uid where the system knows the name: the uid is what `ls -ln` shows,
// the name what the user recognises.
std::string owner_text(uid_t uid) {
    const auto name = known_user_name(uid);
    return name ? fmt::format("{} (uid {})", *name, uid) : user_name(uid);
}

bool trusted_owner(uid_t owner) { return owner == ::geteuid() || owner == 0; }

// Names the link where it really is, and the folder added when that is another path: the link may
// lie above it, or behind a link of the user's.
CoreError others_link(const std::string& link, uid_t owner, const fs::path& added) {
    const std::string way = same_path(link, added) ? "" : fmt::format(", on the way to {}", display_path(added));
    return CoreError::io(fmt::format("{} is a link made by {} to another folder{}: Ovik never follows another user's "
                                     "link to a folder; add the folder where it really is",
                                     display_path(link), owner_text(owner), way));
}

CoreError too_many_links(const fs::path& added) {
    return CoreError::io(fmt::format("{} cannot be added ({}): its links lead round in a loop, or through more than {} "
                                     "links; add the folder where it really is",
                                     display_path(added), errno_text(ELOOP), max_links_followed));
}

// Whether the system's answer means that the path names no folder there, as it meant for the
// identity read by path before: the path is then kept without an identity. Any other failure (no
// descriptor left, an I/O error) says nothing about the path, and the folder is not added unlooked-at.
bool names_nothing(int error) {
    return error == ENOENT || error == ENOTDIR || error == EACCES || error == ENAMETOOLONG;
}

// The target of the opened link, read from the link itself (an empty name with its descriptor), so
// that the target belongs to the link whose owner was read; nothing, with errno set, when it cannot
// be read.
std::optional<std::string> target_of(int link) {
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlinkat(link, "", target.data(), target.size());
    if (length < 0) return std::nullopt;
    // An empty target names nothing; one that fills the buffer may be cut off, and the system would
    // not follow it either.
    if (length == 0 || static_cast<std::size_t>(length) >= target.size()) {
        errno = length == 0 ? ENOENT : ENAMETOOLONG;
        return std::nullopt;
    }
    target.resize(static_cast<std::size_t>(length));
    return target;
}

class Walk {
public:
    explicit Walk(const fs::path& added) : added_(added) {
        for (const std::string_view part : named_components(added.native())) pending_.emplace_back(part);
    }

    CoreResult<NamedFolder> run() {
        if (!start()) return stopped();
        while (!pending_.empty()) {
            std::string name = std::move(pending_.front());
            pending_.pop_front();
            if (name == "..") {
                if (!up()) return stopped(name);
                continue;
            }
            OwnedFd entry(::openat(walked_.back().fd.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            struct stat info {};
            if (!entry.is_open() || ::fstat(entry.get(), &info) != 0) return stopped(name);
            std::string path = joined(walked_.back().path, name);
            if (S_ISLNK(info.st_mode)) {
                if (!trusted_owner(info.st_uid)) return std::unexpected(others_link(path, info.st_uid, added_));
                if (++links_ > max_links_followed) return std::unexpected(too_many_links(added_));
                const auto target = target_of(entry.get());
                if (!target) return stopped(name);
                if (!follow(*target)) return stopped();
                continue;
            }
            if (!S_ISDIR(info.st_mode)) {
                // A file on the way names nothing; a file at the end is no folder. Either way the
                // path goes on as it is, for the scan and the run to say what they find.
                return not_resolved(name);
            }
            walked_.push_back(Step{std::move(entry), std::move(path)});
        }
        return NamedFolder(walked_.back().path, final_identity());
    }

private:
    // From "/" for an absolute path, else from the current folder, whose real path the system keeps.
    bool start() {
        if (added_.is_absolute()) return push_root();
        OwnedFd here(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
        std::string path(PATH_MAX, '\0');
        if (!here.is_open() || ::getcwd(path.data(), path.size()) == nullptr) return false;
        path.resize(std::char_traits<char>::length(path.c_str()));
        walked_.push_back(Step{std::move(here), std::move(path)});
        return true;
    }

    bool push_root() {
        OwnedFd root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!root.is_open()) return false;
        walked_.push_back(Step{std::move(root), "/"});
        return true;
    }

    // ".." goes back to the folder the walk came from. Above the first folder of a relative path it
    // opens that folder's parent, which is the parent of its real path; at "/" it stays, as the
    // system's own ".." does.
    bool up() {
        if (walked_.size() > 1) {
            walked_.pop_back();
            return true;
        }
        Step& first = walked_.front();
        if (first.path == "/") return true;
        OwnedFd parent(::openat(first.fd.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!parent.is_open()) return false;
        first.fd = std::move(parent);
        first.path = fs::path(first.path).parent_path().native();
        return true;
    }

    // The target's components come next, before the rest of the path; an absolute target starts
    // again from "/", a relative one from the folder that holds the link.
    bool follow(const std::string& target) {
        if (!target.empty() && target.front() == '/') {
            walked_.clear();
            if (!push_root()) return false;
        }
        const std::vector<std::string_view> parts = named_components(target);
        for (auto part = parts.rbegin(); part != parts.rend(); ++part) pending_.emplace_front(*part);
        return true;
    }

    // Read from the folder the walk ended in, never by its path. Opened for reading where it may be
    // (the inode's generation is asked of a readable descriptor), else from the walk's own descriptor:
    // the same device, inode and birth time either way.
    std::optional<FolderIdentity> final_identity() const {
        const int reached = walked_.back().fd.get();
        const OwnedFd readable(::openat(reached, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        return identity_of_fd(readable.is_open() ? readable.get() : reached);
    }

    // Where a step failed, `next` being the name it tried: see names_nothing.
    CoreResult<NamedFolder> stopped(const std::string& next = {}) const {
        const int error = errno;
        if (!names_nothing(error)) return std::unexpected(folder_unopenable(added_, error));
        return not_resolved(next);
    }

    // The path as far as it was walked, then the rest as given: without an identity, as a path that
    // names no folder was always kept.
    CoreResult<NamedFolder> not_resolved(const std::string& next = {}) const {
        if (walked_.empty()) return NamedFolder(added_);
        std::string path = walked_.back().path;
        if (!next.empty()) path = joined(path, next);
        for (const std::string& part : pending_) path = joined(path, part);
        return NamedFolder(std::move(path));
    }

    const fs::path& added_;
    std::vector<Step> walked_;  // the folders entered, from where the walk began
    std::deque<std::string> pending_;
    int links_ = 0;
};

}  // namespace

CoreResult<NamedFolder> folder_as_added(const fs::path& folder) { return Walk(folder).run(); }

}  // namespace ovik
