#include "rollback/set_aside_copies.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include <fmt/format.h>

#include "pipeline/file_transfer.hpp"
#include "pipeline/path_text.hpp"
#include "posix/folder_places.hpp"
#include "posix/descriptors.hpp"
#include "rollback/set_aside_names.hpp"

namespace ovik {
namespace {

namespace fs = std::filesystem;

bool name_is_free(int folder, const std::string& name) {
    struct stat info {};
    return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

// Whether the entry's new path names `name` right in the held folder: its text is the folder's path,
// as the run that made the copy wrote it, and one name more. Read on the text alone: no folder is
// opened for it.
bool lies_in(const OpenedFolder& folder, const RollbackEntry& entry, std::string& name) {
    if (entry.new_path.native().size() > max_path_length) return false;  // names nothing
    const std::vector<std::string_view> held = named_components(folder.path.native());
    const std::vector<std::string_view> path = named_components(entry.new_path.native());
    if (folder.path.is_absolute() != entry.new_path.native().starts_with('/') || path.size() != held.size() + 1 ||
        !std::equal(held.begin(), held.end(), path.begin()) || path.back() == "..") {
        return false;
    }
    name = std::string(path.back());
    return true;
}

// A Done copy entry of the history, by its run's and its own position.
struct FoundEntry {
    RollbackEntry* entry = nullptr;
    std::size_t run = 0;
    std::size_t index = 0;
};

// The Done copy entry the set-aside file `aside` (opened as `file`) was set aside for: newest run
// first, the entry's new name free, and, where the hidden name carries the old one, that name. With
// `by_bytes` it must also be an entry the program's records vouch for, and the file must still hold
// exactly the bytes of its original.
FoundEntry entry_set_aside(const OpenedFolder& folder, std::vector<RollbackRecord>& runs,
                           const std::optional<std::string>& old_name, int file, bool by_bytes,
                           ContentComparer& compare, CopyProof* proof) {
    struct stat aside {};
    if (::fstat(file, &aside) != 0) return {};
    for (std::size_t r = runs.size(); r > 0; --r) {
        RollbackRecord& run = runs[r - 1];
        if (run.operation != RunOperation::Copy) continue;
        for (std::size_t e = run.entries.size(); e > 0; --e) {
            RollbackEntry& entry = run.entries[e - 1];
            if (entry.status != RollbackStatus::Done) continue;
            std::string name;
            if (!lies_in(folder, entry, name) || (old_name && name != *old_name)) continue;
            if (!name_is_free(folder.fd.get(), name)) continue;
            if (!by_bytes) return FoundEntry{&entry, r - 1, e - 1};
            if (proof == nullptr || !proof->trust.vouches_for(r - 1, e - 1)) continue;
            const OwnedFd original = proof->open_original(r - 1, entry);
            struct stat info {};
            if (!original.is_open() || ::fstat(original.get(), &info) != 0 || same_identity(info, aside)) continue;
            if (compare.same(file, original.get())) return FoundEntry{&entry, r - 1, e - 1};
        }
    }
    return {};
}

RollbackOutcome left_alone(const fs::path& shown, RollbackEntry* entry, const std::string& why) {
    const std::string text = fmt::format(
        "{} is a copy that an undo set aside to delete and was stopped before it could: {}; it is left under that "
        "name (delete it or give it back its name yourself)",
        display_path(shown), why);
    if (entry == nullptr) return RollbackOutcome{RollbackEntry{"", shown, RollbackStatus::Done, text}, text};
    entry->error = text;
    return RollbackOutcome{*entry, text};
}

}  // namespace

std::vector<RollbackOutcome> finish_set_aside_copies(const OpenedFolder& folder, std::vector<RollbackRecord>& runs,
                                                     ContentComparer& compare, CopyProof* proof) {
    std::vector<std::string> asides;
    list_folder(folder.fd.get(), [&](const char* name) {
        if (is_set_aside_name(name)) asides.emplace_back(name);
    });
    std::vector<RollbackOutcome> outcomes;
    const int at = folder.fd.get();
    for (const std::string& aside : asides) {
        const fs::path shown = folder.path / aside;
        struct stat listed {};
        // Only a regular file is opened at all: a link is never followed, a FIFO never waited on.
        // And only one of ours is touched: a file of another name's (a hard link planted under our
        // hidden name) or another user's is none an undo of ours set aside.
        if (::fstatat(at, aside.c_str(), &listed, AT_SYMLINK_NOFOLLOW) != 0 || !ours_alone(listed)) continue;
        const OwnedFd file(::openat(at, aside.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened {};
        if (!file.is_open() || ::fstat(file.get(), &opened) != 0 || !same_identity(opened, listed)) continue;
        const std::optional<std::string> old_name = name_before_set_aside(aside);

        // Deleted on the word of a record of the program's own only once that word is noted as spent.
        if (const FoundEntry found = entry_set_aside(folder, runs, old_name, file.get(), true, compare, proof);
            found.entry != nullptr && proof->trust.note_entry(found.run, found.index)) {
            // The file deleted is the one compared: nothing took its hidden name in between.
            struct stat now {};
            if (::fstatat(at, aside.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && same_identity(now, opened) &&
                ::unlinkat(at, aside.c_str(), 0) == 0) {
                found.entry->status = RollbackStatus::RolledBack;
                found.entry->error.reset();
                outcomes.push_back(RollbackOutcome{*found.entry, std::nullopt});
            } else {
                outcomes.push_back(left_alone(shown, found.entry, "it changed while it was being checked"));
            }
            continue;
        }
        RollbackEntry* named =
            old_name ? entry_set_aside(folder, runs, old_name, file.get(), false, compare, proof).entry : nullptr;
        if (old_name && name_is_free(at, *old_name) &&
            move_no_replace_at(at, aside.c_str(), at, old_name->c_str()) == 0) {
            continue;  // back under its name: an undo judges it as it judges any copy
        }
        outcomes.push_back(left_alone(shown, named,
                                      old_name ? fmt::format("it is no longer a copy of its original, and its name {} "
                                                             "is taken",
                                                             display_path(*old_name))
                                               : "no run of the folder's history names a copy it still equals"));
    }
    return outcomes;
}

}  // namespace ovik
