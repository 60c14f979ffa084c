#include "rollback/known_runs.hpp"

#include "rollback/text_digest.hpp"

namespace ovik {

std::string run_digest(const RollbackRecord& run) {
    TextDigest digest;
    digest.add_text(run.operation ? std::string(choice_text(*run.operation)) : run.operation.error());
    for (const RollbackEntry& entry : run.entries) {
        digest.add_text(entry.original_path.native());
        digest.add_text(entry.new_path.native());
    }
    return digest.hex();
}

RunKey run_key(const RollbackRecord& run) { return RunKey{run.created_utc, run_digest(run)}; }

KnownRun known_run_of(const OpenedFolder& run_folder, const RollbackRecord& run, std::size_t index,
                      std::vector<NamedFolder> held) {
    KnownRun known;
    known.run_folder = run_folder.folder_identity();
    known.run_folder_path = run_folder.path;
    known.index = index;
    known.created_utc = run.created_utc;
    known.digest = run_digest(run);
    known.folders = std::move(held);
    return known;
}

bool is_known_run(const KnownRun& known, const FolderIdentity& history_folder, const RunKey& key) {
    return known.run_folder == history_folder && known.created_utc == key.created_utc && !known.digest.empty() &&
           known.digest == key.digest;
}

std::vector<const KnownRun*> records_of_runs(const FolderIdentity& history_folder, const std::vector<std::size_t>& positions,
                                             const std::vector<RunKey>& keys, const std::vector<KnownRun>& records) {
    std::vector<const KnownRun*> found(keys.size(), nullptr);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        for (const KnownRun& record : records) {
            if (is_known_run(record, history_folder, keys[i])) {
                found[i] = &record;
                break;
            }
        }
    }
    const auto distance = [](std::size_t at, std::size_t recorded) { return at > recorded ? at - recorded : recorded - at; };
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (found[i] == nullptr) continue;
        for (std::size_t j = 0; j < keys.size(); ++j) {
            if (j == i || found[j] != found[i]) continue;
            const std::size_t mine = distance(positions[i], found[i]->index), theirs = distance(positions[j], found[j]->index);
            if (theirs < mine || (theirs == mine && j < i)) {
                found[i] = nullptr;
                break;
            }
        }
    }
    return found;
}

}  // namespace ovik
