#include "rollback/run_entries.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "pipeline/path_text.hpp"

namespace ovik {
namespace {

// Links followed, as the run followed them to copy the file a link names.
bool exists_on_disk(const StoredPath& path, FolderPlaces* places) {
    struct stat info {};
    if (places == nullptr) return ::stat(path.c_str(), &info) == 0;
    const auto place = places->place_of(path.path());
    return place && ::fstatat(place->folder(), place->name().c_str(), &info, 0) == 0;
}

std::size_t pair_hash(std::string_view before, std::string_view after) {
    return same_path_hash(before) * 31 + same_path_hash(after);
}

bool entry_is(const RollbackEntry& entry, const std::filesystem::path& before, const std::filesystem::path& after) {
    return same_path_text(entry.original_path.native(), before.native()) &&
           same_path_text(entry.new_path.native(), after.native());
}

// The process job marks every entry of a large run one after the other; a scan from the start for
// each would cost time quadratic in the run's size. This thread's last record is indexed by its
// (before, after) pairs, each hash listing its entries in order. Every hit is checked against the
// entry itself, and a lookup that finds nothing rebuilds the index first, so entries changed since
// the index was built are still found.
class PairIndex {
public:
    std::optional<std::size_t> find(const RollbackRecord& record, const std::filesystem::path& before,
                                    const std::filesystem::path& after) {
        if (!describes(record)) rebuild(record);
        if (auto found = lookup(record, before, after)) return found;
        rebuild(record);
        return lookup(record, before, after);
    }

private:
    bool describes(const RollbackRecord& record) const {
        return record_ == &record && data_ == record.entries.data() && size_ == record.entries.size();
    }

    void rebuild(const RollbackRecord& record) {
        record_ = &record;
        data_ = record.entries.data();
        size_ = record.entries.size();
        by_pair_.clear();
        by_pair_.reserve(size_);
        for (std::size_t i = 0; i < size_; ++i) {
            const RollbackEntry& entry = record.entries[i];
            by_pair_[pair_hash(entry.original_path.native(), entry.new_path.native())].push_back(i);
        }
    }

    std::optional<std::size_t> lookup(const RollbackRecord& record, const std::filesystem::path& before,
                                      const std::filesystem::path& after) const {
        const auto it = by_pair_.find(pair_hash(before.native(), after.native()));
        if (it == by_pair_.end()) return std::nullopt;
        for (std::size_t i : it->second) {
            if (i < record.entries.size() && entry_is(record.entries[i], before, after)) return i;
        }
        return std::nullopt;
    }

    const RollbackRecord* record_ = nullptr;
    const RollbackEntry* data_ = nullptr;
    std::size_t size_ = 0;
    std::unordered_map<std::size_t, std::vector<std::size_t>> by_pair_;
};

std::optional<std::size_t> find_entry(const RollbackRecord& record, const std::filesystem::path& before,
                                      const std::filesystem::path& after) {
    constexpr std::size_t small_run = 64;
    if (record.entries.size() <= small_run) {
        for (std::size_t i = 0; i < record.entries.size(); ++i) {
            if (entry_is(record.entries[i], before, after)) return i;
        }
        return std::nullopt;
    }
    thread_local PairIndex index;
    return index.find(record, before, after);
}

}  // namespace

void mark_entry(RollbackRecord& record, const std::filesystem::path& before, const std::filesystem::path& after,
                const std::optional<std::string>& error) {
    const auto index = find_entry(record, before, after);
    if (!index) return;
    RollbackEntry& entry = record.entries[*index];
    entry.status = error ? RollbackStatus::Failed : RollbackStatus::Done;
    entry.error = error;
}

std::size_t count_entries(const RollbackRecord& record, RollbackStatus status) {
    return static_cast<std::size_t>(std::count_if(record.entries.begin(), record.entries.end(),
                                                  [&](const RollbackEntry& e) { return e.status == status; }));
}

std::vector<std::string> verify_run(const RollbackRecord& record, FolderPlaces* places) {
    std::vector<std::string> problems;
    const bool copy = record.operation == RunOperation::Copy;
    for (const RollbackEntry& entry : record.entries) {
        if (entry.status == RollbackStatus::Planned) {
            problems.push_back(
                fmt::format("{} was never processed (still Planned)", lossy_utf8(entry.original_path.native())));
        } else if (entry.status == RollbackStatus::Done) {
            if (!exists_on_disk(entry.new_path, places)) {
                problems.push_back(fmt::format("{} marked Done but {} does not exist",
                                               lossy_utf8(entry.original_path.native()),
                                               lossy_utf8(entry.new_path.native())));
            }
            // A file that kept its name is its own original.
            if (!copy && !same_path_text(entry.original_path.native(), entry.new_path.native()) &&
                exists_on_disk(entry.original_path, places)) {
                problems.push_back(fmt::format("{} marked Done but original {} still exists",
                                               lossy_utf8(entry.new_path.native()),
                                               lossy_utf8(entry.original_path.native())));
            }
        }
    }
    return problems;
}

}  // namespace ovik
