#include "rollback/folder_walk.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

namespace ovik {
namespace {

namespace fs = std::filesystem;

// Walks `components` down from `root`; nothing when one of them is "..", a link or no folder.
std::optional<OwnedFd> walk_down(const OpenedFolder& root, const std::vector<fs::path>& components, std::size_t first) {
    OwnedFd at(::fcntl(root.fd.get(), F_DUPFD_CLOEXEC, 0));
    if (!at.is_open()) return std::nullopt;
    for (std::size_t i = first; i < components.size(); ++i) {
        const std::string& name = components[i].native();
        if (name.empty() || name == ".") continue;
        if (name == ".." || name.find('/') != std::string::npos) return std::nullopt;
        OwnedFd next(::openat(at.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.is_open()) return std::nullopt;
        at = std::move(next);
    }
    return at;
}

}  // namespace

std::optional<OpenedFolder> open_folder(const fs::path& folder) {
    OpenedFolder opened;
    opened.path = folder;
    opened.fd = OwnedFd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened.fd.is_open() || ::fstat(opened.fd.get(), &opened.identity) != 0) return std::nullopt;
    return opened;
}

std::optional<PlaceInFolder> place_below(const OpenedFolder& root, const fs::path& path) {
    const fs::path name = path.filename();
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    const fs::path folder = path.parent_path();
    // The usual case, a file right in the folder, spelt as the folder was named: the folder's own
    // descriptor, with no walk (runs_bench, BM_UndoOfAnInPlaceRunOf10000Files: an undo looks up two
    // paths per file).
    if (!folder.empty() && folder.native() == root.path.native()) {
        OwnedFd at(::fcntl(root.fd.get(), F_DUPFD_CLOEXEC, 0));
        if (!at.is_open()) return std::nullopt;
        return PlaceInFolder{std::move(at), name.native()};
    }
    const std::vector<fs::path> components(folder.begin(), folder.end());
    // Shortest leading part first. Which part names the root only decides where the walk starts: the
    // walk itself begins at the root's own descriptor, so whatever it reaches lies below the root.
    fs::path prefix;
    for (std::size_t i = 0; i < components.size(); ++i) {
        prefix /= components[i];
        struct stat info {};
        if (::stat(prefix.c_str(), &info) != 0 || !same_identity(info, root.identity)) continue;
        if (auto parent = walk_down(root, components, i + 1)) return PlaceInFolder{std::move(*parent), name.native()};
    }
    return std::nullopt;
}

}  // namespace ovik
