/*
 * Walks a folder tree with an explicit stack of frames and a queue of links to folders. Each path
 * goes through visit(), which examines it, reports it or hands it to the entry visitor, and pushes
 * a frame when it is a folder to enter. drain_stack() takes the next name from the top frame until
 * no frame is left; run() then visits the oldest queued link and drains again. Folders are
 * recognised by device and inode number, so different paths to one folder compare equal.
 */
#include "dir_walker/walker.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace dir_walker {
namespace {

namespace fs = std::filesystem;

using Identity = std::pair<dev_t, ino_t>;

// A folder being walked: `next` is the index in `names` of the first entry not visited yet, so the
// walk resumes there once a subfolder is done.
struct Frame {
    fs::path path;
    std::size_t depth = 0;
    Identity identity{};
    std::vector<std::string> names;
    std::size_t next = 0;
};

std::error_code last_error() { return {errno, std::generic_category()}; }

// Reads every name of a folder at once, so that no folder stays open while the walk descends.
bool read_names(const fs::path& folder, std::vector<std::string>& names, std::error_code& error) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        error = last_error();
        return false;
    }
    for (;;) {
        // readdir returns null both at the end and on failure; only errno tells them apart, so it
        // is cleared before each call.
        errno = 0;
        const dirent* item = ::readdir(dir);
        if (item == nullptr) {
            if (errno != 0) {
                // Taken before closedir, which may change errno.
                error = last_error();
                ::closedir(dir);
                return false;
            }
            break;
        }
        const std::string_view name = item->d_name;
        if (name == "." || name == "..") continue;
        names.emplace_back(name);
    }
    ::closedir(dir);
    // readdir gives no particular order; sorting makes the walk repeatable.
    std::sort(names.begin(), names.end());
    return true;
}

// A link to a folder, met during the walk and entered once the real folders are done.
struct Deferred {
    fs::path path;
    std::size_t depth = 0;
};

class Walker {
public:
    Walker(const EntryVisitor& on_entry, const ErrorVisitor& on_error) : on_entry_(on_entry), on_error_(on_error) {}

    void run(const fs::path& root) {
        visit(root, 0, true);
        for (;;) {
            drain_stack();
            // Checked after each drain, since walking one link can queue more.
            if (deferred_.empty()) return;
            const Deferred link = std::move(deferred_.front());
            deferred_.pop_front();
            visit(link.path, link.depth, true);
        }
    }

private:
    void report(const fs::path& path, ErrorKind kind, std::error_code error) {
        if (on_error_) on_error_(WalkError{path, kind, error});
    }

    void drain_stack() {
        while (!stack_.empty()) {
            Frame& top = stack_.back();
            if (top.next == top.names.size()) {
                // The folder's contents are done, so a later link to it is no loop but a folder
                // already walked.
                ancestors_.erase(top.identity);
                stack_.pop_back();
                continue;
            }
            // `next` moves on before the visit, so the same name is not taken again when this
            // frame is back on top.
            const fs::path child = top.path / top.names[top.next++];
            const std::size_t depth = top.depth + 1;
            visit(child, depth, false);  // may push, which invalidates `top`
        }
    }

    // `enter_links`: a link to a folder is walked now (the start folder, a deferred link) rather
    // than deferred.
    void visit(const fs::path& path, std::size_t depth, bool enter_links) {
        struct stat own {};
        if (::lstat(path.c_str(), &own) != 0) {
            report(path, ErrorKind::Unreadable, last_error());
            return;
        }
        Entry entry{path, depth};
        entry.is_symlink = S_ISLNK(own.st_mode);
        struct stat target = own;
        if (entry.is_symlink && ::stat(path.c_str(), &target) != 0) {
            report(path, ErrorKind::BrokenLink, last_error());
            return;
        }
        entry.is_directory = S_ISDIR(target.st_mode);
        entry.is_regular_file = S_ISREG(target.st_mode);
        if (!entry.is_directory) {
            if (on_entry_) on_entry_(entry);
            return;
        }
        const Identity identity{target.st_dev, target.st_ino};
        // Checked before walked_, which holds the ancestors too: the other way round, a loop would
        // be reported as AlreadyWalked.
        if (ancestors_.contains(identity)) {
            report(path, ErrorKind::Loop, std::make_error_code(std::errc::too_many_symbolic_link_levels));
            return;
        }
        if (walked_.contains(identity)) {
            report(path, ErrorKind::AlreadyWalked, std::make_error_code(std::errc::file_exists));
            return;
        }
        // Queued links come through visit() again, because their folder may have been walked under
        // another path in the meantime.
        if (entry.is_symlink && !enter_links) {
            deferred_.push_back(Deferred{path, depth});
            return;
        }
        if (on_entry_) on_entry_(entry);
        // Marked before reading, so an unreadable folder is not tried again through another link.
        walked_.insert(identity);
        Frame frame{path, depth, identity};
        std::error_code error;
        if (!read_names(path, frame.names, error)) {
            report(path, ErrorKind::Unreadable, error);
            return;
        }
        // Done only once the names are read: a folder that fails gets no frame, and so nothing
        // would take it out of ancestors_ again.
        ancestors_.insert(identity);
        stack_.push_back(std::move(frame));
    }

    // References, so both visitors must outlive the walker; walk() keeps to this by using it
    // within one call.
    const EntryVisitor& on_entry_;
    const ErrorVisitor& on_error_;
    std::vector<Frame> stack_;
    std::set<Identity> ancestors_;  // the folders on the stack
    std::set<Identity> walked_;     // every folder entered so far
    std::deque<Deferred> deferred_;
};

}  // namespace

void walk(const fs::path& root, const EntryVisitor& on_entry, const ErrorVisitor& on_error) {
    Walker(on_entry, on_error).run(root);
}

}  // namespace dir_walker
